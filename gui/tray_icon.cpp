/*
 * Builds a tray icon and its menu, and routes clicks either to the window or to the two callbacks
 * given at construction. The object is a child of the window, so it is destroyed with it.
 */
#include "gui/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "window/auto_sync_setting.h"
#include "window/window_texts.h"

void show_window(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

TrayIcon::TrayIcon(QWidget* window, std::function<void()> sync_now, std::function<void()> quit)
    : QObject(window),
      menu_(new QMenu),
      icon_(new QSystemTrayIcon(this)),
      show_(menu_->addAction(QString::fromUtf8(TRAY_SHOW_TEXT))),
      sync_now_(menu_->addAction(QString::fromUtf8(TRAY_SYNC_NOW_TEXT))),
      quit_(nullptr) {
    menu_->addSeparator();
    // Added here rather than in the initializer list, so that the separator lands above it.
    quit_ = menu_->addAction(QString::fromUtf8(TRAY_QUIT_TEXT));
    // The installed icon of the desktop entry where there is one, else the window's own.
    icon_->setIcon(QIcon::fromTheme(QStringLiteral("kuaishou-dl"), window->windowIcon()));
    icon_->setToolTip(QString::fromUtf8(WINDOW_TITLE.data(), static_cast<qsizetype>(WINDOW_TITLE.size())));
    // The icon does not take ownership of the menu, hence the delete in the destructor.
    icon_->setContextMenu(menu_);
    connect(show_, &QAction::triggered, window, [window] { show_window(window); });
    connect(sync_now_, &QAction::triggered, window, [sync_now = std::move(sync_now)] { sync_now(); });
    connect(quit_, &QAction::triggered, window, [quit = std::move(quit)] { quit(); });
    // Other reasons, such as Context for the menu request, leave the window as it is.
    connect(icon_, &QSystemTrayIcon::activated, window, [window](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) show_window(window);
    });
    icon_->show();
}

// The menu has no parent to delete it, whereas icon_ goes as a child of this object.
TrayIcon::~TrayIcon() { delete menu_; }

void TrayIcon::show_message(const QString& text) {
    icon_->showMessage(QString::fromUtf8(WINDOW_TITLE.data(), static_cast<qsizetype>(WINDOW_TITLE.size())), text);
}
