// For tests: a registry that holds what a registry file says, read through
// the registry calls of win32_registry.h on either platform.
//
// POSIX: the file is what KELVANE_REGISTRY names, as the stand-in reads it.
// Windows: the file is imported into the real registry (the test's wine
// prefix under wine) with "regedit /S", after the keys the installer owns
// have been deleted, so each installation starts from none of them. Tests
// that own the same keys must not run at the same time (CTest RESOURCE_LOCK).
//
// The keys go again when the installer is destroyed.
#pragma once

#include <string>
#include <vector>

namespace win32::testing {

class registry_installer {
public:
    // owned_keys: full key paths ("HKEY_CURRENT_USER\\SOFTWARE\\Tektronix")
    // that installations may fill and that are deleted before each one.
    explicit registry_installer(std::vector<std::string> owned_keys);
    ~registry_installer();
    registry_installer(const registry_installer&) = delete;
    registry_installer& operator=(const registry_installer&) = delete;

    // Replaces what the last installation put in the registry by what the
    // file text says; false (with a message) when it could not be done.
    bool install(const std::string& file_text);
    // Leaves none of the owned keys.
    bool clear();

    const std::string& message() const { return message_; }

private:
    std::vector<std::string> owned_keys_;
    std::string path_;
    std::string message_;
};

// A registry file's text as UTF-16LE with its byte order mark, as the
// Windows registry editor writes it; the text is Latin-1. (wine's regedit
// reads a file without the mark as 8-bit text, whose hex(2) and hex(7)
// lists then hold 8-bit chars, not UTF-16.)
std::string utf16le(const std::string& latin1);

}  // namespace win32::testing
