#pragma once

// The main window's class and the identifiers of its controls; a program that drives the
// window (its tests) finds them by these too.
enum ControlId : int {
    ID_USER_ID_LABEL = 101,
    ID_USER_ID_ENTRY,
    ID_MAX_PAGES_LABEL,
    ID_MAX_PAGES_ENTRY,
    ID_START_BTN,
    ID_STOP_BTN,
    ID_SYNC_CHECK,
    ID_JOBS_LABEL,
    ID_JOBS_BOX,
    ID_JOBS_SPIN,
    ID_OPEN_DIR_BTN,
    ID_LOG_VIEW,
    ID_STATUS_BAR,
    ID_FOLLOW_LIST,
    ID_FOLLOW_NAME_ENTRY,
    ID_FOLLOW_BTN,
    ID_UNFOLLOW_BTN,
    ID_SYNC_ALL_BTN,
};

// The unattended line under the choices.
enum UnattendedControlId : int {
    ID_AUTO_SYNC_CHECK = 201,
    ID_EVERY_LABEL,
    ID_HOURS_BOX,
    ID_HOURS_SPIN,
    ID_HOURS_LABEL,
    ID_AUTOSTART_CHECK,
};

inline constexpr wchar_t MAIN_WINDOW_CLASS[] = L"KuaishouDlMainWindow";

// 设置 on the main window's choices line, and the 设置 dialog's class and its controls, in the
// order Tab follows.
enum SettingsControlId : int {
    ID_SETTINGS_BTN = 300,
    ID_SETTINGS_FOLDER_LABEL,
    ID_SETTINGS_FOLDER_ENTRY,
    ID_SETTINGS_FOLDER_BROWSE,
    ID_SETTINGS_FOLDER_PREVIEW,
    ID_SETTINGS_COOKIE_LABEL,
    ID_SETTINGS_PASTE_RADIO,
    ID_SETTINGS_FILE_RADIO,
    ID_SETTINGS_FIREFOX_RADIO,
    ID_SETTINGS_PASTE_BOX,
    ID_SETTINGS_PASTE_STATUS,
    ID_SETTINGS_FILE_ENTRY,
    ID_SETTINGS_FILE_BROWSE,
    ID_SETTINGS_FIREFOX_LIST,
    ID_SETTINGS_INTERVAL_LABEL,
    ID_SETTINGS_INTERVAL_BOX,
    ID_SETTINGS_INTERVAL_SPIN,
    ID_SETTINGS_JOBS_LABEL,
    ID_SETTINGS_JOBS_BOX,
    ID_SETTINGS_JOBS_SPIN,
    ID_SETTINGS_RETRIES_LABEL,
    ID_SETTINGS_RETRIES_BOX,
    ID_SETTINGS_RETRIES_SPIN,
    ID_SETTINGS_SIDECARS_LABEL,
    ID_SETTINGS_INFO_CHECK,
    ID_SETTINGS_COVER_CHECK,
    ID_SETTINGS_NFO_CHECK,
    ID_SETTINGS_SAVE_BTN,
    ID_SETTINGS_CHECK_LOGIN_BTN,
    ID_SETTINGS_CANCEL_BTN,
    ID_SETTINGS_OUTCOME,
};

inline constexpr wchar_t SETTINGS_DIALOG_CLASS[] = L"KuaishouDlSettings";
