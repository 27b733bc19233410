#pragma once
// Clips that belong to dial locks without being one: the arming panel of the
// number box, the drawer beside the tool chest, and the iron chest as drawn
// on the strong-room wall.
#include <vector>

#include "fixtures/fixture.h"

namespace kh::puzzle {

// The five switches m1..m5 under the number box. A first click marks a
// switch (KNArr), a second click joins it (JoinArr); the number box opens
// only with all five joined. Once the box is solved the switches rest.
class ArmingPanel : public fixture::Fixture {
public:
    using Fixture::Fixture;
    static constexpr const char* kClass = "ArmingPanel";
    static constexpr int kParts = 5;

private:
    void entry(Clip& self, int frame) override;
    void press(int n);
    Clip* switchPart(int i) const;
};

// The drawer beside the tool chest: its front carries half of the chest's
// code (seeing it is the clue), its knob mc1 opens it, and inside lies the
// leaf tile (object 5). Shares hotspot 3 with the tool chest's lock: whichever
// of "chest solved" and "tile taken" comes last takes it out of play.
class ChestDrawer : public fixture::Fixture {
public:
    using Fixture::Fixture;
    static constexpr const char* kClass = "ChestDrawer";
    static constexpr int kLastFrame = 8;

private:
    void entry(Clip& self, int frame) override;
    void take();
};

// The iron chest on the strong-room wall: shut until its lock is solved,
// then open with pictures of what is still inside. Takes no input.
class IronChestMirror : public fixture::Fixture {
public:
    using Fixture::Fixture;
    static constexpr const char* kClass = "IronChestMirror";
    static constexpr int kOpenFrame = 3;

private:
    void entry(Clip& self, int frame) override;
};

void registerDialCompanions(Game& game);

}  // namespace kh::puzzle
