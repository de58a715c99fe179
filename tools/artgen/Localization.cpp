// The interface texts: German, in Windows-1252, as key lines "#key#" each followed by the text line,
// grouped by dialog under dashed headings with blank lines between. Lines end in CR LF. The table is
// written here as bytes so that its encoding never depends on an editor.
#include <string>
#include <vector>

#include "tools/artgen/Jobs.h"

namespace artgen {

namespace {

// Windows-1252 bytes of the few accented letters the texts use.
#define AE "\xE4"
#define UE "\xFC"
#define UE_CAP "\xDC"
#define SZ "\xDF"

struct Section {
  const char* heading;
  std::vector<std::pair<const char*, const char*>> keys;
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {"Configuration window",
       {{"#screensaver_configuration#", "Lindmoos 3D Bildschirmschoner Konfiguration"}}},
      {"Video mode",
       {{"#video_mode_selection#", "Videomodus"}, {"#use_desktop_settings#", "Desktopeinstellungen"}}},
      {"Sound",
       {{"#sound_control#", "Audio"},
        {"#master_volume:#", "Lautst" AE "rke:"},
        {"#enable_music#", "Musik aktivieren"},
        {"#enable_sfx#", "SFX aktivieren"}}},
      {"Graphics",
       {{"#graphics#", "Grafik"},
        {"#gamma_control:#", "Gammakontrolle:"},
        {"#Fullscreen_antialiasing#", "Vollbild mit Antialias"},
        {"#none#", "Kein"},
        {"#samples#", "Proben"}}},
      {"Products",
       {{"#products#", "Produkte"},
        {"#visit_our_official_web-site_for_more_great_3D_screensavers#",
         "Besuchen Sie unsere Website f" UE "r mehr 3D Bildschirmschoner"},
        {"#visit...#", "Besuchen..."},
        {"#About#", UE_CAP "ber"}}},
      {"Miscellaneous options",
       {{"#misc_options#", "Verschiedene Optionen"},
        {"#Show_FPS#", "FPS anzeigen"},
        {"#Show_time#", "Zeit anzeigen"},
        {"#24h_style#", "24 St"},
        {"#12h_style#", "12 St"},
        {"#Exit_on_mouse_move#", "Mit Maus beenden"}}},
      {"Buttons",
       {{"#restore_defaults#", "Ursprungseinstellungen"}, {"#OK#", "OK"}, {"#Cancel#", "Abbrechen"}}},
      {"About window",
       {{"#about_window_text#",
         "Lindmoos 3D Bildschirmschoner%"
         "Programmierung und 3D-Modelle: Bracken Studio%"
         "Zus" AE "tzliche Programmierung: Bracken Studio%"
         "Musik: Bracken Studio, am Rechner erzeugt%"
         "Landschaft, Texturen und Kl" AE "nge: eigene Werke.%"
         "Alle Rechte vorbehalten.%"
         "Nutzung auf eigene Gefahr, ohne Gew" AE "hr."}}},
  };
  return sections;
}

#undef AE
#undef UE
#undef UE_CAP
#undef SZ

// 123 lines: a header block of four lines; per section a blank line, a dashed heading of three lines
// and a blank line, then each key with its text and a blank line; a closing line.
std::string LocalizationText() {
  std::vector<std::string> lines;
  lines.push_back("---------------------------------------------");
  lines.push_back("Lindmoos 3D - interface texts");
  lines.push_back("Language: German");
  lines.push_back("---------------------------------------------");
  for (const Section& s : Sections()) {
    lines.push_back("");
    lines.push_back("----------------------------------");
    lines.push_back(std::string("----- ") + s.heading + " -----");
    lines.push_back("----------------------------------");
    lines.push_back("");
    for (const auto& [key, text] : s.keys) {
      lines.push_back(key);
      lines.push_back(text);
      lines.push_back("");
    }
  }
  lines.push_back("----------------- end -----------------");
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

void MakeLocalization(ArtOutput& out) { out.Write("res/CustomData_489.txt", LocalizationText()); }

}  // namespace artgen
