#include "pathreg/pathreg.h"
#include "pathreg/registry.h"

// The user's own PATH lives in HKEY_CURRENT_USER\Environment; changing it needs no
// administrator rights. The stored text is extended as it is, without looking for the
// directory in it; a missing value is reported, never created.
PathResult add_to_path_windows(const std::string& dir_path) {
    const auto failed = [](const std::string& error_text) {
        return PathResult{false, "Windows添加PATH失败：" + error_text + "（可手动添加）"};
    };

    {
        EnvironmentKey key;
        if (!key.is_open()) return failed(key.open_error());

        const RegistryText stored = key.read_path();
        if (!stored.value) return failed(stored.error);

        const RegistryStatus written = key.write_path(*stored.value + ";" + dir_path);
        if (!written.ok) return failed(written.error);
    }
    // Without this, a console opened from Explorer keeps the old PATH until the next logon,
    // and "restart the console" would not be enough.
    announce_environment_change();
    return {true, "已成功添加到用户级PATH：" + dir_path + "\n提示：重启命令行/终端后生效"};
}
