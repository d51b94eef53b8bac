#pragma once

// The local fake of the service (tests/e2e/fake_service.py) as a child process of a window
// test, serving one scenario file; and the event-loop wait that such tests need.
// KSDL_PYTHON and KSDL_FAKE_SERVICE name the interpreter and the script.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

class FakeServiceProcess {
public:
    FakeServiceProcess() = default;
    ~FakeServiceProcess() {
        process_.kill();
        process_.waitForFinished();
    }
    FakeServiceProcess(const FakeServiceProcess&) = delete;
    FakeServiceProcess& operator=(const FakeServiceProcess&) = delete;

    // Serves `scenario`, recording every request into `requests` as a JSON line. Returns the
    // base address ("http://127.0.0.1:PORT"), or empty text when the service does not start.
    std::string start(const std::filesystem::path& scenario, const std::filesystem::path& requests) {
        // Requests go to the service on this machine, never through a proxy.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        process_.setProgram(QStringLiteral(KSDL_PYTHON));
        process_.setArguments({QStringLiteral(KSDL_FAKE_SERVICE), QString::fromStdString(scenario.string()),
                               QString::fromStdString(requests.string())});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef __linux__
        // The service goes with the test, also when the test is killed.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        process_.start();
        if (!process_.waitForStarted() || !process_.waitForReadyRead(30000)) return {};
        const int port = QString::fromUtf8(process_.readLine()).trimmed().toInt();
        if (port <= 0) return {};
        return "http://127.0.0.1:" + std::to_string(port);
    }

private:
    QProcess process_;
};

// The requests recorded so far, in the order they came.
inline std::vector<QJsonObject> recorded_requests(const std::filesystem::path& requests) {
    std::vector<QJsonObject> out;
    std::ifstream in(requests);
    for (std::string line; std::getline(in, line);)
        out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return out;
}

// Runs the event loop until `done` holds or `ms` of real time have passed. (A crawl that never
// ends floods the view; waiting by wall clock still ends the test in time.)
inline bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(ms)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}
