#pragma once
// Read-only access to the system registry, shaped by what start-up needs:
// a chain of key opens below a root key, a value test and a string read.
// Key and value names compare without regard to letter case, as on Windows.

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellugo {

enum class RootKey { CurrentUser, LocalMachine };

// Which registry a program sees on a 64-bit system: its own, or the one a
// 32-bit Windows program sees, where HKEY_LOCAL_MACHINE\Software is
// redirected below Software\Wow6432Node.
enum class RegistryView { Native, Bits32 };

// A value exists but cannot be read as the asked type; the message names it.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A chain of opens below one root key. The key opened last is current.
class RegistryKeyChain {
public:
    virtual ~RegistryKeyChain() = default;

    // Opens `name` relative to the current key (the root key at first); a
    // failed open leaves the current key as it was.
    virtual void openKey(std::string_view name) = 0;

    // True when some key of the chain was opened and the current key holds
    // a value `name`, of any type.
    [[nodiscard]] virtual bool hasValue(std::string_view name) const = 0;

    // The value as stored, up to its first NUL, for a plain or expandable
    // string; environment references stay unexpanded. Throws RegistryError
    // naming the value for any other type or a missing value.
    [[nodiscard]] virtual std::string readText(std::string_view name) const = 0;
};

class Registry {
public:
    virtual ~Registry() = default;

    // Starts a chain at `root` with no key opened yet. The chain refers to
    // this registry, which must outlive it.
    [[nodiscard]] virtual std::unique_ptr<RegistryKeyChain> chain(RootKey root, RegistryView view) const = 0;

    // True when the 32-bit view differs from the native one.
    [[nodiscard]] virtual bool hasSeparate32BitView() const = 0;
};

// The registry of this Windows system; HKEY_LOCAL_MACHINE is read in its
// 32-bit view. Only the Windows build has it.
[[nodiscard]] std::shared_ptr<const Registry> openWindowsRegistry();

// The message of a read of `valueName` that holds no string.
[[nodiscard]] std::string wrongTypeMessage(std::string_view valueName);

// The message of a read of `valueName` that does not exist.
[[nodiscard]] std::string missingValueMessage(std::string_view valueName);

// What a chain of opens finds: no value, or a value whose text may have
// failed to read.
struct FoundText {
    bool exists = false;
    std::optional<std::string> text;
};

// Opens `keys` one after another below `root`, each relative to the key
// opened last (a failed open changes nothing: the next name is tried below
// the key opened last), and reads `value` as text. A value of another type
// is reported in `errors`.
[[nodiscard]] FoundText lookUpText(const Registry &registry, RootKey root, RegistryView view,
                                   std::initializer_list<std::string_view> keys, std::string_view value,
                                   std::vector<std::string> &errors);

} // namespace pellugo
