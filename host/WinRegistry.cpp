// The Win32 registry behind the Registry interface. Windows only.
#ifdef _WIN32

#include "host/Registry.h"
#include "document/WindowsText.h"

namespace pellugo {
namespace {

// Walks down from a root key, holding at most one open handle, which it owns; copying is deleted
// because two owners would close the same handle twice.
class WinKeyChain final : public RegistryKeyChain {
public:
    WinKeyChain(HKEY root, REGSAM view) : m_root(root), m_view(view) {}
    ~WinKeyChain() override
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    WinKeyChain(const WinKeyChain &) = delete;
    WinKeyChain &operator=(const WinKeyChain &) = delete;

    void openKey(std::string_view name) override
    {
        HKEY opened = nullptr;
        // Opened relative to the key reached so far, or to the root at first. On failure the chain
        // stays where it was, and a later name is tried from there.
        if (RegOpenKeyExW(m_key ? m_key : m_root, wideOf(name).c_str(), 0, KEY_READ | m_view, &opened)
            != ERROR_SUCCESS)
            return;
        // The old key is closed only now, since it had to stay open as the parent of the new one.
        if (m_key)
            RegCloseKey(m_key);
        m_key = opened;
    }

    [[nodiscard]] bool hasValue(std::string_view name) const override
    {
        return m_key
            && RegQueryValueExW(m_key, wideOf(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    [[nodiscard]] std::string readText(std::string_view name) const override
    {
        const std::wstring wideName = wideOf(name);
        DWORD type = 0;
        DWORD size = 0;
        // Without a buffer the call reports just the type and the size in bytes.
        if (!m_key || RegQueryValueExW(m_key, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            throw RegistryError(missingValueMessage(name));
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw RegistryError(wrongTypeMessage(name));
        std::wstring data;
        LONG result = ERROR_MORE_DATA;
        // The value may grow between the two calls.
        while (result == ERROR_MORE_DATA) {
            // One character more than reported, which also covers an odd byte count. For "FSX"
            // stored with its NUL, 8 bytes give 5 characters, so 10 bytes are offered. If the
            // value has grown, the call puts the size it needs in `size` for the next round.
            data.assign(size / sizeof(wchar_t) + 1, L'\0');
            size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
            result = RegQueryValueExW(m_key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                                      &size);
        }
        if (result != ERROR_SUCCESS)
            throw RegistryError(missingValueMessage(name));
        // Checked again, because the value may have been replaced by one of another type since the
        // first call.
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw RegistryError(wrongTypeMessage(name));
        // `size` now holds the bytes actually read: 8 for "FSX" leave 4 characters, and the cut at
        // the NUL leaves 3.
        data.resize(size / sizeof(wchar_t));
        // As stored, up to the first NUL; no expansion of %VARIABLES%.
        if (const std::size_t nul = data.find(L'\0'); nul != std::wstring::npos)
            data.resize(nul);
        return utf8Of(data);
    }

private:
    const HKEY m_root;
    const REGSAM m_view;
    HKEY m_key = nullptr;
};

class WinRegistry final : public Registry {
public:
    [[nodiscard]] std::unique_ptr<RegistryKeyChain> chain(RootKey root, RegistryView view) const override
    {
        // `view` plays no part for the current user; only machine keys are opened with a view
        // flag.
        if (root == RootKey::CurrentUser)
            return std::make_unique<WinKeyChain>(HKEY_CURRENT_USER, 0);
        // The companion programs are 32-bit programs and register in the
        // 32-bit view; the native view is asked when that holds nothing.
        return std::make_unique<WinKeyChain>(HKEY_LOCAL_MACHINE,
                                             view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    }

    [[nodiscard]] bool hasSeparate32BitView() const override
    {
        if constexpr (sizeof(void *) == 8) {
            return true;
        } else {
            BOOL underWow64 = FALSE;
            // A 32-bit process has a second view only when it runs under WOW64; a failed query
            // counts as no.
            return IsWow64Process(GetCurrentProcess(), &underWow64) && underWow64;
        }
    }
};

} // namespace

std::shared_ptr<const Registry> openWindowsRegistry()
{
    return std::make_shared<WinRegistry>();
}

} // namespace pellugo

#endif
