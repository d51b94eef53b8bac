/*
 * Lends a read-write block in the process that owns a window, for as long as the object lives.
 * Callers test ok() first, fill the block with write, pass at() in a message and fetch the answer
 * with read.
 */
#pragma once

#include <windows.h>

#include <cstddef>

// Memory in another process, for the messages whose pointers must point there.
class RemoteMemory {
public:
    RemoteMemory(HWND window, std::size_t size) {
        DWORD process_id = 0;
        GetWindowThreadProcessId(window, &process_id);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
        if (process_) memory_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteMemory() {
        // Must precede CloseHandle, since freeing needs the handle. MEM_RELEASE requires size 0.
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    // A copy would free the same block and close the same handle twice.
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool ok() const { return memory_ != nullptr; }
    // Valid only inside the other process.
    char* at(std::size_t offset) const { return memory_ + offset; }
    void write(std::size_t offset, const void* data, std::size_t size) const {
        WriteProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }
    void read(std::size_t offset, void* data, std::size_t size) const {
        ReadProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    char* memory_ = nullptr;
};
