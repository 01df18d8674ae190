#include "document/FileNames.h"

namespace pellugo {

bool fileNamesIgnoreCase()
{
    return false;
}

} // namespace pellugo
