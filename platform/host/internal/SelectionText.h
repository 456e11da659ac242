#pragma once

#include <string>
#include <string_view>

namespace platform {

// The encodings that text on an X11 selection comes in, as the type of the answer says.
enum class SelectionEncoding { Utf8, Latin1, CompoundText };

// The text of a selection's bytes as UTF-8: broken UTF-8 repaired; of compound text, the parts in
// ASCII, Latin-1 or UTF-8, and nothing of other character sets. Of the controls, only tab and
// the line breaks stay, in every encoding, each line break (CR LF, CR or LF) as one LF.
std::string utf8FromSelection(SelectionEncoding encoding, std::string_view bytes);

// The text as Latin-1 for a reader that asks for it, each character outside Latin-1 as "?"; empty
// when the text is not UTF-8.
std::string latin1FromUtf8(std::string_view text);

// Whether every character of the UTF-8 text is in Latin-1.
bool fitsLatin1(std::string_view text);

}  // namespace platform
