#include "Generate.h"

namespace pellugo::bench {

std::string launchFileText(std::size_t blocks, ListForm form)
{
    const bool utf8 = form == ListForm::Utf8;
    const std::string end = utf8 ? "\n" : "\r\n";
    // Vendor names carry accents and the odd trade mark sign: in Windows-1252
    // the declared encoding has to be decoded, not just passed through.
    const std::string vendor = utf8 ? " M\xC3\xBCller Caf\xC3\xA9\xE2\x84\xA2" : " M\xFCller Caf\xE9\x99";
    std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + (utf8 ? "UTF-8" : "Windows-1252") + "\"?>"
        + end + "<SimBase.Document Type=\"Launch\" version=\"1,0\">" + end + "\t<Descr>Launch</Descr>" + end
        + "\t<Filename>exe.xml</Filename>" + end + "\t<Disabled>False</Disabled>" + end
        + "\t<Launch.ManualLoad>False</Launch.ManualLoad>" + end;
    text.reserve(blocks * 300 + text.size());
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        text += "\t<Launch.Addon>" + end + "\t\t<Disabled>False</Disabled>" + end + "\t\t<ManualLoad>False</ManualLoad>"
            + end;
        text += "\t\t<Name>Add-on " + n + vendor + "</Name>" + end;
        text += "\t\t<Path>C:\\Program Files (x86)\\Vendor " + n + "\\tool &amp; helper.exe</Path>" + end;
        text += "\t\t<CommandLine>-start " + n + "</CommandLine>" + end + "\t\t<NewConsole>True</NewConsole>" + end;
        text += "\t</Launch.Addon>" + end;
    }
    text += "</SimBase.Document>" + end;
    return text;
}

} // namespace pellugo::bench
