#pragma once

#include <optional>
#include <string>

// The one registry value that PATH registration touches: PATH under
// HKEY_CURRENT_USER\Environment. On Windows this is the real registry; elsewhere an
// in-memory stand-in (registry_standin.h) that tests prepare and inspect.

struct RegistryText {
    std::optional<std::string> value;  // the text as stored, when it could be read
    std::string error;                 // why it could not, otherwise
};

struct RegistryStatus {
    bool ok = false;
    std::string error;  // set when !ok
};

// HKEY_CURRENT_USER\Environment, opened for reading and writing for the lifetime of the
// object and closed by the destructor on every path out of the caller.
class EnvironmentKey {
public:
    EnvironmentKey();
    ~EnvironmentKey();
    EnvironmentKey(const EnvironmentKey&) = delete;
    EnvironmentKey& operator=(const EnvironmentKey&) = delete;

    [[nodiscard]] bool is_open() const noexcept { return handle_ != nullptr; }
    // Why the key could not be opened; empty when it is open.
    [[nodiscard]] const std::string& open_error() const noexcept { return open_error_; }

    // The PATH value exactly as stored (REG_SZ or REG_EXPAND_SZ): references such as
    // %USERPROFILE% are not expanded. A missing value, or one of another type, is an error.
    [[nodiscard]] RegistryText read_path() const;

    // Writes PATH with the type REG_EXPAND_SZ, so that references in it keep working.
    [[nodiscard]] RegistryStatus write_path(const std::string& text);

private:
    void* handle_ = nullptr;  // HKEY on Windows; the stand-in's store elsewhere
    std::string open_error_;
};

// Tells the programs of the session that the user's environment changed (Windows broadcasts
// WM_SETTINGCHANGE "Environment"; the stand-in counts the calls).
void announce_environment_change();
