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
