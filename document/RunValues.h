#pragma once
// The document's run-wide values: the file name shown in header blocks and
// the two attributes of the root element. A successful load replaces them;
// saving writes the attributes back.

#include "document/Text.h"

namespace pellugo {

struct DocumentValues {
    // "exe.xml" or "dll.xml" until a load succeeds, then the loaded file's
    // full name, cut to 80 characters.
    Text80 LaunchFileName{"exe.xml"};
    Text80 DocTypeValue{"Launch"};
    // With a comma: that is what the simulator writes.
    Text80 DocVersionValue{"1,0"};
};

} // namespace pellugo
