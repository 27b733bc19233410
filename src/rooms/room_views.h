#pragma once
// Every room view of the content, read from the rules of the classes whose
// behaviour is "room view", and checked together: each gives a hotspot list
// MArr<N> of its own, and the lists run 1..N without a gap. Built when the
// game is built; the record's hotspot lists are sized and started from it.
#include <string>
#include <vector>

#include "platform/content.h"
#include "rooms/room_view.h"
#include "state/flag_list.h"

namespace kh {

class RoomViewCatalogue {
public:
    // Throws ContentError, one line naming the file and class, on the first fault.
    explicit RoomViewCatalogue(const ContentLibrary& content);

    // By list number: rows()[0] is the view of MArr1.
    const std::vector<RoomViewRow>& rows() const { return rows_; }
    // The view of a content class; nullptr if that class is no room view.
    const RoomViewRow* find(const std::string& className) const;
    // What MArr1..MArrN hold in a new game.
    std::vector<FlagList> startingLists() const;

private:
    std::vector<RoomViewRow> rows_;
};

// One room view class's rules, checked against the class (its d1..dN and
// m1..mN) but not against the other views.
RoomViewRow readRoomView(const ClipClass& cls);

}  // namespace kh
