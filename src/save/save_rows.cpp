// The rows of the player's saved games that both load pages show, and the
// line they show for a refused one.
#include "save/save_rows.h"

#include <cstddef>
#include <utility>

#include "platform/text.h"
#include "save/save_control.h"

namespace {

constexpr const char* kDamagedRowMark = " (damaged)";
constexpr const char* kRowFileSuffix = ".SAV";

// Letter case is ignored, so "Alpha" and "ALPHA" count as one name. Damaged listings are passed
// over because their rows show the file name instead.
bool nameShownTwice(const std::vector<tSaveListing>& listings, size_t at) {
    for (size_t k = 0; k < listings.size(); ++k)
        if (k != at && !listings[k].damaged && plat::equalsIgnoringCase(listings[k].shownName, listings[at].shownName))
            return true;
    return false;
}

// Cuts by length without comparing the ending, so the name must already carry the suffix:
// "ALPHA.SAV" gives "ALPHA", while a name of four characters or fewer comes back whole.
std::string withoutSuffix(const std::string& file) {
    const size_t n = std::char_traits<char>::length(kRowFileSuffix);
    return file.size() > n ? file.substr(0, file.size() - n) : file;
}

}  // namespace

std::vector<tSaveRow> saveRows(const std::string& folder, int32_t singlePlayer) {
    const std::vector<tSaveListing> listings = listSaveFiles(folder, singlePlayer, true);
    std::vector<tSaveRow> rows;
    rows.reserve(listings.size());
    for (size_t k = 0; k < listings.size(); ++k) {
        const tSaveListing& s = listings[k];
        tSaveRow row{s.shownName, s.shownName, s.fileName, s.damaged};
        if (s.damaged) {
            // A damaged save is labelled by its file, not by the name in its listing.
            row.text = s.fileName + kDamagedRowMark;
            row.shownName = withoutSuffix(s.fileName);
        } else if (nameShownTwice(listings, k)) {
            // Two intact saves named "Alpha" become "Alpha (A1.SAV)" and "Alpha (A2.SAV)"; only
            // the text changes, shownName stays "Alpha".
            row.text = s.shownName + " (" + s.fileName + ")";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const char* const kSaveMapMissingReason = "its map cannot be found";

// A null `refused` counts as empty, leaving the line to start with the space.
std::string refusedLoadText(const char* refused, const std::string& file, const std::string& why) {
    return std::string(refused ? refused : "") + " " + file + ": " + why;
}
