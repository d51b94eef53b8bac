#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The window's icon in the notification area, with its menu 显示窗口 / 立即同步全部 / 退出; a
// click on the icon shows the window. Notices appear as its messages.
class TrayIcon final : public QObject {
public:
    TrayIcon(QWidget* window, std::function<void()> sync_now, std::function<void()> quit);
    ~TrayIcon() override;

    QSystemTrayIcon* icon() const { return icon_; }
    QAction* show_action() const { return show_; }
    QAction* sync_now_action() const { return sync_now_; }
    QAction* quit_action() const { return quit_; }

    void show_message(const QString& text);

private:
    QMenu* menu_;
    QSystemTrayIcon* icon_;
    QAction* show_;
    QAction* sync_now_;
    QAction* quit_;
};

// Brings the window back from the notification area or from being minimised, to the front.
void show_window(QWidget* window);
