// The registry seam on systems without a registry: an in-memory key that behaves like the
// real one in the ways add_to_path_windows depends on.

#include "pathreg/registry.h"
#include "pathreg/registry_standin.h"

namespace registry_standin {

// The local static is built on the first call, so it exists whenever a caller reaches it, and all
// keys share it.
Store& store() {
    static Store the_store;
    return the_store;
}

// Call it with no key open: the count of open handles returns to 0, and a key closed later would
// take it to -1.
void reset() { store() = Store{}; }

}  // namespace registry_standin

using registry_standin::store;
using registry_standin::ValueType;

EnvironmentKey::EnvironmentKey() {
    // A failed opening leaves handle_ null and the counters untouched, so the destructor has
    // nothing to count down.
    if (store().open_failure) {
        open_error_ = *store().open_failure;
        return;
    }
    handle_ = &store();
    ++store().open_handles;
    ++store().opens;
}

EnvironmentKey::~EnvironmentKey() {
    if (handle_) --store().open_handles;
}

RegistryText EnvironmentKey::read_path() const {
    if (!handle_) return {std::nullopt, "注册表项未打开"};
    const auto& s = store();
    if (!s.path_text) return {std::nullopt, "注册表中不存在PATH值"};
    if (s.path_type == ValueType::Binary) return {std::nullopt, "PATH值不是文本类型"};
    return {s.path_text, {}};
}

RegistryStatus EnvironmentKey::write_path(const std::string& text) {
    if (!handle_) return {false, "注册表项未打开"};
    auto& s = store();
    // A refused write returns before the stored text, its type or the count changes.
    if (s.write_failure) return {false, *s.write_failure};
    s.path_text = text;
    s.path_type = ValueType::ExpandSz;
    ++s.writes;
    return {true, {}};
}

void announce_environment_change() { ++registry_standin::store().announcements; }
