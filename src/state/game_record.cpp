/*
 * Gives the record its starting values, lists its fields by name for saving and loading, and takes
 * items and hotspots out of their lists. The constructor runs reset(), which builds the lists
 * afresh, while the hotspot lists come from a stored copy that useHotspotLists() fills later.
 * fields() hands out pointers into the record itself, so what is written through them changes the
 * game directly.
 */
#include "state/game_record.h"

#include <algorithm>

namespace kh {

GameRecord::GameRecord() { reset(); }

void GameRecord::reset() {
    yes_Clicked = no_Clicked = Hint_clicked = monopen = monVal = onLoaderStart = false;
    lastFrame = 0;
    TopCount = 0;
    HitClip = false;
    ShotCount = 0;
    ShotClip = false;
    ZoomClicked = false;
    ZoomCount.clear();

    array = {};
    total = 52;
    INVCount = 100;
    InwArr = FlagList::ofInts({10, 7, 25, 29, 26, 16, 9, 17, 46, 48});

    ObjArr = FlagList::filled(120, 1);
    HitArr = FlagList::filled(120, 1);
    // Entry i starts as i, so openArr is 27 long with its placeholder and none of 1..26 reads as
    // done, which is 0.
    openArr = FlagList::counting(26);
    PuzzleArr = FlagList::countingTexts(17);

    // A copy: hotspots removed during play must still be there at the next reset.
    MArr = hotspotListsAtStart_;

    BlackArr = FlagList::filled(16, 1);
    WhiteArr = FlagList::filled(16, 1);
    SilverArr = FlagList::filled(12, 1);
    ScrewArr = FlagList::filled(12, 1);
    CutArr = FlagList::filled(12, 1);
    BlackCount = WhiteCount = SilverCount = ScrewCount = CutCount = 0;

    KNArr = FlagList::filled(12, 1);
    JoinArr = FlagList::counting(5);
}

void GameRecord::useHotspotLists(std::vector<FlagList> atStart) {
    hotspotListsAtStart_ = std::move(atStart);
    // The constructor's reset() ran before there were any lists, so they are set here too.
    MArr = hotspotListsAtStart_;
}

// The pointers to the MArr elements can dangle once MArr is assigned again, so call this anew
// after useHotspotLists() or reset() instead of keeping the result.
std::vector<GameRecord::Field> GameRecord::fields() {
    std::vector<Field> f{
        {"yes_Clicked", &yes_Clicked, false}, {"no_Clicked", &no_Clicked, false},
        {"Hint_clicked", &Hint_clicked, false}, {"monopen", &monopen, false},
        {"monVal", &monVal, false},           {"onLoaderStart", &onLoaderStart, false},
        {"lastFrame", &lastFrame, true},      {"TopCount", &TopCount, true},
        {"HitClip", &HitClip, true},          {"ShotCount", &ShotCount, true},
        {"ShotClip", &ShotClip, true},        {"ZoomClicked", &ZoomClicked, true},
        {"ZoomCount", &ZoomCount, true},      {"array", &array, true},
        {"total", &total, true},              {"INVCount", &INVCount, true},
        {"InwArr", &InwArr, true},            {"ObjArr", &ObjArr, true},
        {"HitArr", &HitArr, true},            {"openArr", &openArr, true},
        {"PuzzleArr", &PuzzleArr, true},
    };
    // Saved as MArr1..MArrN, the names saves have always used.
    for (std::size_t i = 0; i < MArr.size(); ++i) f.push_back({"MArr" + std::to_string(i + 1), &MArr[i], true});
    f.insert(f.end(), {
                          {"BlackArr", &BlackArr, true},     {"WhiteArr", &WhiteArr, true},
                          {"SilverArr", &SilverArr, true},   {"ScrewArr", &ScrewArr, true},
                          {"CutArr", &CutArr, true},         {"BlackCount", &BlackCount, true},
                          {"WhiteCount", &WhiteCount, true}, {"SilverCount", &SilverCount, true},
                          {"ScrewCount", &ScrewCount, true}, {"CutCount", &CutCount, true},
                          {"KNArr", &KNArr, true},           {"JoinArr", &JoinArr, true},
                      });
    return f;
}

int GameRecord::indexInArray(std::int64_t id) const {
    auto it = std::find(array.begin(), array.end(), id);
    return it == array.end() ? -1 : static_cast<int>(it - array.begin());
}

bool GameRecord::removeFromArray(std::int64_t id) {
    auto it = std::find(array.begin(), array.end(), id);
    if (it == array.end()) return false;
    array.erase(it);
    return true;
}

void GameRecord::removeHotspot(std::int64_t hotspot, int listNumber) {
    // MArrN() throws for a number out of range, 0 included, so the number is tested first.
    if (listNumber < 1 || listNumber > static_cast<int>(MArr.size())) return;
    MArrN(listNumber).removeFrom1(hotspot);
}

}  // namespace kh
