#pragma once

// The composition of the stage: every source of level keeps its own contribution (stage_layers.h)
// behind its own operations, and the frame (`DmxOutBuffer`) is built from the contributions by one
// rule table. Nothing else writes the frame. A source that ends stops contributing and the
// addresses it touched are composed again from what is left; no source undoes another's write.
//
// The table (`kStageRules`) says for every source how it meets the others on an address. The
// channel-path sources all act on one level per channel (the level a cue fade starts from and
// steps): the newest operation on a channel stands, and the channel path applies, in this order, the
// warm-up floor, the submaster floor (the highest of cue level and submaster), the proportional
// share (`addressShare`, once per address), the inhibitive submasters and the LED curve (the
// writer rows in dmx_out_writer.h say which of them each operation applies). Over the channel path
// lie the bump keys: a fade-back falls from where the key left the address onto the channel path
// over the bump fade time (following the path if a cue moves it), a held key overrides the address (a scene
// that only raises takes the highest). Black-out comes last: it ends every running contribution (fades,
// fade-backs, loop steps, the dimmer check) and leaves the warm-up floor.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/engine/console_state.h"

namespace stage {

// Every source of level on the stage.
enum class Source : uint8_t {
  CueFade,
  TypedLevel,  // a level typed in a channel's edit, a remote level ("ch"/OSC), a direct channel
  Submaster,
  InhibitiveSubmaster,
  NormalBump,
  FadeBump,
  TimedBump,
  AlternateBump,
  SceneBump,
  MasterFade,
  BlackOut,
  LoopStep,
  DimmerCheck,
  LampHunt,
  NetworkLevels,   // OSC and sound-to-light levels, already patched by the sender
  FixturePreview,  // the fixtures window's colour preview
};
inline constexpr int kSourceCount = int(Source::FixturePreview) + 1;

// How a source meets the others on an address.
enum class Combine : uint8_t {
  ChannelLevel,  // sets the channel's one level; the newest operation on the channel stands
  Highest,       // lifts the channel's level: the highest of it and the cue level
  Inhibits,      // holds what reaches the addresses down (the lowest inhibitive fader wins)
  Scales,        // scales the channel's level (the master fade): never above the level it scales
  AddressByte,   // puts a byte on one address as it is (already patched and limited)
  FadesBack,     // falls from where it was let go onto the channel path over its time, following the path
  Holds,         // overrides the address while held; stops contributing at release
  HoldsHighest,  // a scene that only raises: the highest of it and the channel path while held
  Ends,          // ends every running contribution and leaves the warm-up floor
};

struct SourceRule {
  Source source;
  std::string_view name;
  Combine combine;
  bool share;           // each address takes its share (`addressShare`) of the channel's level
  bool ledCurve;        // LED channels go through the curve, never below their warm-up level
  bool warmUpFloor;     // never below the warm-up level
  bool endsAtBlackOut;  // black-out ends it
  // A submaster still up lifts it and an inhibitive one holds it down (a level the operator sets
  // on the channel); the lamp hunt shows the lamp at the level asked for, whatever the submasters.
  bool submasters = true;
};

// The rule table: one row per source, in `Source` order.
inline constexpr std::array<SourceRule, kSourceCount> kStageRules{{
    {Source::CueFade, "cue fade", Combine::ChannelLevel, true, true, false, true},
    {Source::TypedLevel, "typed or remote level", Combine::ChannelLevel, true, true, false, false},
    {Source::Submaster, "submaster", Combine::Highest, true, true, true, false},
    {Source::InhibitiveSubmaster, "inhibitive submaster", Combine::Inhibits, true, true, false, false},
    {Source::NormalBump, "normal bump", Combine::Holds, true, false, false, false},
    {Source::FadeBump, "fade bump", Combine::FadesBack, true, false, false, true},
    {Source::TimedBump, "timed bump", Combine::Holds, true, false, false, false},
    {Source::AlternateBump, "alternate bump", Combine::Holds, true, false, false, false},
    // A scene that replaces (BumpOvrRpl off) holds its addresses like the other keys.
    {Source::SceneBump, "scene bump", Combine::HoldsHighest, true, false, false, false},
    {Source::MasterFade, "master fade", Combine::Scales, true, true, true, true},
    {Source::BlackOut, "black-out", Combine::Ends, false, false, true, false},
    {Source::LoopStep, "loop step", Combine::ChannelLevel, true, true, false, true},
    {Source::DimmerCheck, "dimmer check", Combine::AddressByte, false, false, false, true},
    {Source::LampHunt, "lamp hunt", Combine::ChannelLevel, true, false, true, false, false},
    {Source::NetworkLevels, "network levels", Combine::AddressByte, false, false, false, false},
    {Source::FixturePreview, "fixture preview", Combine::AddressByte, false, false, false, false},
}};

constexpr const SourceRule& ruleOf(Source s) { return kStageRules[size_t(s)]; }

// The byte the frame carries on address d (1 .. kChannelSlots - 1): the channel path, then the bump
// keys over it, by the table.
uint8_t composeAddress(const EngineState& S, int d);
// Composes address d into the frame.
void recompose(EngineState& S, int d);
// Composes every address of the frame.
void composeFrame(EngineState& S);

// ---- The channel path ----
// The byte channel ch at `level` gives address d under the channel path's `rules`
// (ChannelPathEntry::Rule), with what the submasters hold on the channel now.
uint8_t renderLevel(const EngineState& S, uint8_t rules, int ch, int d, int level);
// The byte the channel path gives address d.
uint8_t channelPath(const EngineState& S, int d);
// Address d carries channel ch at `level` under `rules` (ignored outside 1 .. kChannelSlots - 1);
// returns the byte the channel path gives the address.
uint8_t putChannelLevel(EngineState& S, int d, int ch, int level, uint8_t rules);
// Address d carries `byte` as it is (ignored outside 1 .. kChannelSlots - 1).
void putChannelPath(EngineState& S, int d, uint8_t byte);

// ---- The bump keys ----
// A key holds address d at `level` (onlyRaises: never below the channel path). The first
// contribution on an address takes the frame as the channel path under it.
void holdBump(EngineState& S, int d, uint8_t level, bool onlyRaises);
// No key holds address d any more.
void releaseBump(EngineState& S, int d);
// Address d falls back from where it stands onto the channel path over `ticks` ticks; false
// (nothing to fade) when it already stands there or there is no time.
bool startBumpFadeBack(EngineState& S, int d, float ticks);
// One tick of every fade-back; true while any is still falling.
bool stepBumpFadeBacks(EngineState& S);
// Every bump contribution is forgotten at once, without composing the frame again (a new show,
// whose grid clears the stage).
void forgetBumps(EngineState& S);

// ---- Black-out ----
// Ends every contribution black-out ends (the bump fade-backs; the fade and the dimmer check end
// in the cue player); the channel path itself goes to the warm-up floor through the black-out's own
// writer.
void blackOut(EngineState& S);

}  // namespace stage
