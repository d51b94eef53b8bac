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

inline constexpr wchar_t MAIN_WINDOW_CLASS[] = L"KuaishouDlMainWindow";
