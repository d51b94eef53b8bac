#include "window/gui.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "system/data_dir.h"
#include "system/console.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "window/no_window.h"
#include "runlog/runlog.h"

namespace {

// Qt ends the process with a fatal message when its platform plugin cannot reach a display.
// While the application object is being made, such a message becomes the tool's own advice
// and a clean exit instead of an abort; what Qt said on the way is held back, and passed on
// only when the window can be opened after all.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex OPENING_MUTEX;
bool OPENING_DISPLAY = false;
std::vector<HeldMessage> HELD_MESSAGES;
QtMessageHandler QT_HANDLER = nullptr;

void pass_on(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (QT_HANDLER) {
        QT_HANDLER(type, context, text);
        return;
    }
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        std::lock_guard lock(OPENING_MUTEX);
        if (OPENING_DISPLAY) {
            if (type == QtFatalMsg) {
                report_no_window("图形界面平台插件无法启动（无法连接到显示环境或缺少插件）");
                restore_console();
                std::_Exit(NO_WINDOW_STATUS);
            }
            HELD_MESSAGES.push_back({type, QByteArray(context.category), text});
            return;
        }
    }
    pass_on(type, context, text);
}

void end_opening() {
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(OPENING_MUTEX);
        OPENING_DISPLAY = false;
        held.swap(HELD_MESSAGES);
    }
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        pass_on(m.type, context, m.text);
    }
}

bool has_value(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// X11 and Wayland systems need a display server named in the environment; without one (a
// plain SSH or console session) there is nothing to try.
bool display_missing() {
#if defined(_WIN32) || defined(__APPLE__)
    return false;
#else
    return !has_value("QT_QPA_PLATFORM") && !has_value("DISPLAY") && !has_value("WAYLAND_DISPLAY");
#endif
}

}  // namespace

int create_gui(int argc, char** argv, const WindowStart& start) {
    if (display_missing()) {
        report_no_window("未找到可用的显示环境（DISPLAY 和 WAYLAND_DISPLAY 均未设置）");
        return NO_WINDOW_STATUS;
    }

    {
        std::lock_guard lock(OPENING_MUTEX);
        OPENING_DISPLAY = true;
    }
    QT_HANDLER = qInstallMessageHandler(on_qt_message);
    QApplication app(argc, argv);
    end_opening();

    MainWindow root;
    if (root.tray()) QApplication::setQuitOnLastWindowClosed(false);
    root.show_at_start(start.minimized);
    start_log_file();
    report_data_dir(root.log_text());

    const int status = QApplication::exec();

    // Crawls still running on their workers are abandoned here, wherever they are. They
    // hold pointers into the window, so nothing is torn down: the process ends at once.
    std::fflush(stdout);
    std::fflush(stderr);
    restore_console();
    std::_Exit(status);
}
