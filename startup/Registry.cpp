#include "startup/Registry.h"

namespace pellugo {

std::string WrongTypeMessage(std::string_view valueName)
{
    return "Invalid data type for registry value '" + std::string(valueName) + "'";
}

std::string MissingValueMessage(std::string_view valueName)
{
    return "Registry value '" + std::string(valueName) + "' not found";
}

} // namespace pellugo
