#pragma once

#include <optional>

#include "bridge/ArgumentReaders.h"
#include "browser/BAnimition.h"
#include "browser/BouncePullState.h"
#include "browser/WindowOptions.h"

namespace tessera {

// How the window and widget plug-ins read the codes pages give them for windows: the
// browser names the values, these say which integer names which.

// Numbers outside 1 to 7 play no transition: every code names one.
template <>
struct PageEnum<WindowTransition> {
    static std::optional<WindowTransition> fromInteger(int code) {
        return windowTransitionFromId(code);
    }
};

// A sum of flags; bits without a meaning are dropped, so every sum names a flag set.
template <>
struct PageEnum<OpenFlags> {
    static std::optional<OpenFlags> fromInteger(int sum) { return openFlagsFromSum(sum); }
};

// 1 the top sibling, 2 the bottom one.
template <>
struct PageEnum<SiblingSide> {
    static std::optional<SiblingSide> fromInteger(int code) { return siblingSideFromId(code); }
};

// 0 the top edge, 1 the bottom one.
template <>
struct PageEnum<BounceEdge> {
    static std::optional<BounceEdge> fromInteger(int code) {
        switch (code) {
            case 0:
                return BounceEdge::Top;
            case 1:
                return BounceEdge::Bottom;
            default:
                return std::nullopt;
        }
    }
};

// The view of a window a script runs in, named by its view type.
enum class WindowViewKind : int { Main = 0, TopSibling = 1, BottomSibling = 2 };

template <>
struct PageEnum<WindowViewKind> {
    static std::optional<WindowViewKind> fromInteger(int code) {
        switch (code) {
            case 0:
            case 1:
            case 2:
                return static_cast<WindowViewKind>(code);
            default:
                return std::nullopt;
        }
    }
};

}  // namespace tessera
