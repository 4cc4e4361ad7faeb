// The battle's save and load dialog: pages 2 (save) and 3 (load) of the game
// menu, the quick save and load keys, and the save command as every machine
// runs it. A save never leaves the dialog directly: it becomes command 113,
// so every machine of the game writes the same state on the same turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cSaveControl;
struct tSaveHeader;

class cSaveGameFeature {
public:
    static constexpr int kListCapacity = 100;
    static constexpr int kRows = 5;
    static constexpr int kNameBytes = 70;

    // Results of loadGame.
    enum { LOAD_REFUSED = 0, LOAD_DONE = 1, LOAD_BROKE_BATTLE = -1 };

    // A new battle: the list of the saves of the game's kind (single player
    // or not) in `control`'s folder, nothing chosen, the view at the top.
    void init(cSaveControl& control, int32_t singlePlayer);
    // The list read again from the folder (the rows the menu's Load game
    // shows), nothing chosen, the view at the top: when a page of the list
    // opens, and after a load was refused.
    void refresh();
    void release() { control_ = nullptr; }

    // A click on one of the dialog's hotspots (176, 177, 185..214).
    void handleInput(int hotspot);
    // Command 113 on this machine: writes the save and tells the player.
    void saveGame(const char* name);
    // Loads a save into the running battle (single player only): the listed
    // save of that name, else the file of that name. A save whose set-up or
    // map is not the running battle's starts its own battle, as the menu's
    // Load game starts it.
    int loadGame(const char* name);
    // Removes a save and its row.
    void deleteSave(const char* name, int page);
    // The quick save (command 113 under the quick-save name) and quick load.
    void quickSave();
    void quickLoad();

    // A name the player may type: not the quick-save name in any case, not
    // empty or only spaces, none of \ / ? : * " < > | . and at most 69 characters.
    static bool isValidName(const char* name);
    // The quick-save name (string-table text 544; "" without a table).
    static std::string quickSaveName();
    // A name command 113 may carry: a valid save name that is not the
    // quick-save name in another letter case.
    static bool isValidCommandName(const char* name);

    void scrollDown(int page);
    void scrollUp(int page);
    // Drags the view to `percent` (0..100) of the thumb's track.
    void dragThumb(int page, int32_t percent);
    // The thumb's offset in its track: while dragging from the mouse's place
    // (`percent` of the track), otherwise from the view.
    void placeThumb(int hotspot, bool dragging, int32_t percent = 0);
    void drawList(int page);

    // What the field of page 2 holds; the rows put their name there.
    void setFieldText(const char* text);
    std::string fieldText() const;

    const std::vector<std::string>& list() const { return list_; }
    // What each row shows (the name, and its file where the name alone
    // does not tell it apart), and what the load page's name box shows.
    const std::vector<std::string>& rows() const { return rows_; }
    std::string chosenText() const;
    int first() const { return first_; }
    int last() const { return last_; }
    int thumb() const { return thumb_; }
    const char* name() const { return name_; }
    // Rows of the open page that hold a name.
    int rowsInUse() const { return last_ - first_; }

private:
    void setName(const char* text);
    void askSave();
    void placeSaveCommand(const char* name);
    void showConfirm(int yes, int no, int hide1, int hide2, bool hideField);
    void endConfirm(int yes, int no, int back1, int back2, bool showField);
    int indexOf(const char* name) const;
    std::string rowTextOf(int at) const;
    void chooseRow(int page, int row);
    void redrawRows(int page);
    void showRowsInUse(int page);
    void adjustAfterRemoval(int removed, int page);
    int32_t trackRoom(int hotspot, int32_t& trackHeight) const;
    std::string fileOf(const char* name) const;
    int loadFile(const std::string& file, const std::string& shown);
    int loadIntoItsOwnBattle(const std::string& file, const tSaveHeader& header);
    int refuseLoad(const std::string& file, const std::string& why);
    void deleteAt(int at, int page);

    cSaveControl* control_ = nullptr;
    char name_[kNameBytes] = {};
    std::string field_;
    int32_t singlePlayer_ = 1;
    std::vector<std::string> list_;
    std::vector<std::string> rows_;
    // Each listed save's own file name: loads and deletes reach only it.
    std::vector<std::string> files_;
    // The load page's chosen row (-1 none): two rows may hold one name.
    int chosen_ = -1;
    int first_ = 0, last_ = 0, thumb_ = 0;
};

extern cSaveGameFeature* saveGameFeature;

// The end of a battle a load could not finish: to the menu, with text 539.
void leaveBattleAfterBrokenLoad();
