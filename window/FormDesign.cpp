#include "window/FormDesign.h"

#include <array>

#include "startup/Texts.h"

namespace pellugo {

std::span<const ControlDesign> formControls()
{
    // The hints stand until the start-up texts replace them; the logo's is
    // the maker's address, a build setting.
    static const std::array<ControlDesign, 14> controls{{
        {"Label1", 0, 24, 457, 13, true, {}},
        {"Label2", 312, 192, 113, 13, false, {}},
        {"Image1", 448, 16, 73, 33, true, makerUrl()},
        {"Label3", 0, 5, 369, 13, true, "Text wird unten definiert"},
        {"tree", 0, 43, 217, 208, true, {}},
        {"Edit1", 223, 66, 259, 21, false, {}},
        {"Button1", 223, 218, 83, 25, true, "Ergänzt die Einträge für ein neues AddOn"},
        {"Button2", 223, 187, 83, 25, false, "Entfernt die Einträge des nebenstehenden AddOns"},
        {"Edit2", 464, 160, 57, 21, false, {}},
        {"CheckBox1", 223, 68, 259, 17, false, {}},
        {"Button3", 488, 66, 33, 21, false, "Öffnet ein Fenster zum Suchen des AddOns"},
        {"Button4", 431, 218, 90, 25, true, "Beendet das Programm mit der Abfrage zum Speichern der Struktur"},
        {"Button5", 431, 187, 90, 25, true, "Löscht die Struktur und legt eine neue an"},
        // Beyond the design: under the value, above Edit2 and the buttons.
        {"FindingsLabel", 223, 92, 298, 64, false, {}},
    }};
    return controls;
}

} // namespace pellugo
