#include "document/FileNames.h"

namespace pellugo {

bool fileNamesIgnoreCase()
{
    return true;
}

} // namespace pellugo
