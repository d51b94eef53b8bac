#pragma once

#include <functional>

// Hands a task to the window's thread, which runs it later, after the call has returned.
// Callable from any thread; each front end supplies its own (Qt's event queue, a posted
// window message). Tasks handed over from one thread run in the order they were handed over.
using PostToWindow = std::function<void(std::function<void()> task)>;
