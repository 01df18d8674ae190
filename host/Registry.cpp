/*
 * Looks up one text value through a chain of key opens and turns a failed read into a message for
 * the caller, not an exception.
 */
#include "host/Registry.h"

#include <memory>

namespace pellugo {

std::string wrongTypeMessage(std::string_view valueName)
{
    return "Invalid data type for registry value '" + std::string(valueName) + "'";
}

std::string missingValueMessage(std::string_view valueName)
{
    return "Registry value '" + std::string(valueName) + "' not found";
}

FoundText lookUpText(const Registry &registry, RootKey root, RegistryView view,
                     std::initializer_list<std::string_view> keys, std::string_view value,
                     std::vector<std::string> &errors)
{
    const std::unique_ptr<RegistryKeyChain> chain = registry.chain(root, view);
    for (const std::string_view key : keys)
        chain->openKey(key);
    // Asked before reading, because readText also throws for a missing value, and absence is not
    // to be reported as an error.
    if (!chain->hasValue(value))
        return {};
    try {
        return {true, chain->readText(value)};
    } catch (const RegistryError &error) {
        errors.emplace_back(error.what());
        return {true, std::nullopt};
    }
}

} // namespace pellugo
