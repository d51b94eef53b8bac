#pragma once

#include <QObject>

#include "window/post_to_window.h"

// Hands tasks to `context`'s thread through its event queue. `context` must outlive every
// task handed over (the window outlives its crawl registry, which waits for its crawls).
inline PostToWindow post_to(QObject* context) {
    return [context](std::function<void()> task) {
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    };
}
