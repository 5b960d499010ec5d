// The host keyboard as BIOS keystrokes: scan codes by key and modifier, key
// presses paired with the text they type, the desktop's repeat left out, and
// the window's own key.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "host/sdl/keyboard.h"
#include "tests/host/sdl/keyboard_events.h"

namespace {

// Checks the keyboard at three levels. The key_case rows ask host::bios_key_for about one key with
// one modifier state, with no earlier events involved. The sequence_case rows send a list of steps
// through play, which builds a fresh keyboard for each call, and compare the keystrokes collected
// when the event queue runs empty. The last test keeps one keyboard throughout and looks only at
// the verdict take returns for each event. Both tables name their tests with row_name, so each
// `what` must stay unique within its table after everything but ASCII letters and digits is
// dropped.
struct key_case {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode key;
    std::uint16_t mod;
    std::uint8_t scan;
    std::uint8_t character;
    bool takes_text;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the
// namespace of key_case. Without it a failing row would be printed as raw bytes.
void PrintTo(const key_case& c, std::ostream* os) {
    *os << c.what;
}

// Holds no state of its own: each test gets one row of the Keys table through GetParam.
class BiosKeyFor : public ::testing::TestWithParam<key_case> {};

// Checks the key on its own, before any text event. A row that takes text expects character 0
// here, because the character is known only once the text arrives. A row with scan code 0 and no
// text, such as Shift alone, is a key that gives no keystroke.
TEST_P(BiosKeyFor, GivesTheBiosScanCodeAndCharacter) {
    const key_case& c = GetParam();
    // The physical place and the layout's key go in separately because they decide different
    // things. With SDL_SCANCODE_Q and SDLK_a the scan code is 0x10, from the place, while Ctrl
    // gives character 0x01, from the letter a.
    host::bios_key k = host::bios_key_for(c.scancode, c.key, c.mod);
    // EXPECT, not ASSERT, so a failing row reports all three fields in one run.
    EXPECT_EQ(k.scan, c.scan) << c.what;
    EXPECT_EQ(k.character, c.character) << c.what;
    // Tells the two meanings of character 0 apart: R gives {0x13, 0, true} and its character
    // follows as text, while Up gives {0x48, 0, false} and has none to wait for.
    EXPECT_EQ(k.takes_text, c.takes_text) << c.what;
}

// Modifiers change the scan code as well as the character: F1 is 0x3B, with Shift 0x54 and with
// Alt 0x68, and Left goes from 0x4B to 0x73 with Ctrl. F11 and F12 do not continue the run of F1
// to F10, which ends at 0x44; they are 0x85 and 0x86. The two Alt keys are not alike either: left
// Alt+R keeps the scan code and drops the character, while right Alt+E still waits for text.
// Keypad 8 keeps 0x48 in both Num Lock states, and only takes_text changes.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyFor,
    ::testing::Values(
        key_case{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x01, 0x1B, false},
        key_case{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x1C, 0x0D, false},
        key_case{"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0x1C, 0x0D,
                 false},
        key_case{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 0x39, 0x20, false},
        key_case{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x0E, 0x08, false},
        key_case{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 0x0F, 0x09, false},
        key_case{"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 0x0F, 0x00, false},
        key_case{"R waits for its text", SDL_SCANCODE_R, SDLK_r, KMOD_NONE, 0x13, 0, true},
        key_case{"Shift+R too", SDL_SCANCODE_R, SDLK_r, KMOD_LSHIFT, 0x13, 0, true},
        key_case{"the key right of Tab, by place", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 0x10, 0,
                 true},
        key_case{"digit 1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, 0x02, 0, true},
        key_case{"digit 0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, 0x0B, 0, true},
        key_case{"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0x48, 0, false},
        key_case{"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 0x50, 0, false},
        key_case{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 0x4B, 0, false},
        key_case{"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 0x4D, 0, false},
        key_case{"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, 0x73, 0, false},
        key_case{"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_RCTRL, 0x84, 0, false},
        key_case{"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 0x47, 0, false},
        key_case{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0x3B, 0, false},
        key_case{"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, 0x44, 0, false},
        key_case{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, 0x85, 0, false},
        key_case{"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 0x86, 0, false},
        key_case{"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, 0x54, 0, false},
        key_case{"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, 0x67, 0, false},
        key_case{"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, 0x68, 0, false},
        key_case{"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_RSHIFT, 0x88, 0, false},
        key_case{"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, 0x8C, 0, false},
        key_case{"Ctrl+A, by the layout's letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, 0x10, 0x01,
                 false},
        key_case{"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, 0x2C, 0x1A, false},
        key_case{"Ctrl+digit has none", SDL_SCANCODE_3, SDLK_3, KMOD_LCTRL, 0, 0, false},
        key_case{"left Alt+R: scan code alone", SDL_SCANCODE_R, SDLK_r, KMOD_LALT, 0x13, 0, false},
        key_case{"AltGr types text", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, 0x12, 0, true},
        key_case{"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, 0x48, 0,
                 false},
        key_case{"keypad 8 with Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0x48, 0, true},
        key_case{"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, 0x4A, 0, true},
        key_case{"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0, 0, false},
        key_case{"a key no PC has", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, KMOD_NONE, 0, 0,
                 false}),
    keyboard_events::row_name{});

using namespace keyboard_events;

// One scenario: the events in the order they arrive and the complete output expected. The number
// and order of the keystrokes count, so an extra one fails the row as surely as a missing one. A
// row whose steps lack a final queue_empty must expect nothing, as keystrokes come out only there.
struct sequence_case {
    const char* what;
    std::vector<step> steps;
    std::vector<typed> expected;
};

// Prints the name alone; the default would be the bytes of the two vectors, which say nothing
// about the steps.
void PrintTo(const sequence_case& c, std::ostream* os) {
    *os << c.what;
}

// Shared by two tables, Pairing and DesktopRepeat. Their prefixes keep the test names apart, so a
// new row has to differ only from the rows of its own table.
class KeyboardSequences : public ::testing::TestWithParam<sequence_case> {};

// A key that takes text waits for the text event after it: press R, then text "r", gives {0x13,
// 'r'}. If the queue runs empty first, the key gives nothing, as with a dead key, and the later E
// takes the composed character as {0x12, 0x88}. Text with no key waiting gives one keystroke a
// character with scan code 0, so "ab" gives two. Text that follows a repeat is dropped, but only
// up to the end of that batch: an "x" in the next batch still arrives as {0x00, 'x'}.
TEST_P(KeyboardSequences, GiveTheKeystrokesOfTheEvents) {
    const sequence_case& c = GetParam();
    // A mismatch prints both lists with scan codes and characters as decimal numbers, through the
    // stream operator of typed; 0x13 shows as 19.
    EXPECT_EQ(play(c.steps), c.expected) << c.what;
}

// Within a batch, well before the typematic's first repeat.
INSTANTIATE_TEST_SUITE_P(
    Pairing, KeyboardSequences,
    ::testing::Values(
        sequence_case{
            "r", {press(SDL_SCANCODE_R, SDLK_r), text("r"), queue_empty()}, {{0x13, 'r'}}},
        sequence_case{"R with Shift",
                      {press(SDL_SCANCODE_R, SDLK_r, KMOD_LSHIFT), text("R"), queue_empty()},
                      {{0x13, 'R'}}},
        // A French layout: the key of 2 types é, 82h in code page 437.
        sequence_case{"é on the key of 2",
                      {press(SDL_SCANCODE_2, SDLK_2), text("\xC3\xA9"), queue_empty()},
                      {{0x03, 0x82}}},
        sequence_case{"a dead key gives nothing, the next key the composed character",
                      {press(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET), queue_empty(),
                       press(SDL_SCANCODE_E, SDLK_e), text("\xC3\xAA"), queue_empty()},
                      {{0x12, 0x88}}},
        sequence_case{"Space types its text once",
                      {press(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" "), queue_empty()},
                      {{0x39, 0x20}}},
        sequence_case{"Alt+R: text SDL sends anyway is not a second key",
                      {press(SDL_SCANCODE_R, SDLK_r, KMOD_LALT), text("r"), queue_empty()},
                      {{0x13, 0x00}}},
        sequence_case{"text of an input method has scan code 0",
                      {text("ab"), queue_empty()},
                      {{0x00, 'a'}, {0x00, 'b'}}},
        sequence_case{
            "a character code page 437 lacks is dropped",
            {press(SDL_SCANCODE_E, SDLK_e, KMOD_RALT), text("\xE2\x82\xAC"), queue_empty()},
            {}},
        sequence_case{"two keys in one batch of events",
                      {press(SDL_SCANCODE_A, SDLK_a), text("a"), press(SDL_SCANCODE_UP, SDLK_UP),
                       press(SDL_SCANCODE_B, SDLK_b), text("b"), queue_empty()},
                      {{0x1E, 'a'}, {0x48, 0x00}, {0x30, 'b'}}},
        sequence_case{
            "a key pressed again is one more keystroke",
            {press(SDL_SCANCODE_DOWN, SDLK_DOWN), release(SDL_SCANCODE_DOWN, SDLK_DOWN, 0),
             press(SDL_SCANCODE_DOWN, SDLK_DOWN), queue_empty()},
            {{0x50, 0x00}, {0x50, 0x00}}},
        sequence_case{"nothing is handed over before the queue is empty",
                      {press(SDL_SCANCODE_A, SDLK_a), text("a")},
                      {}},
        sequence_case{
            "Alt+Enter is the window's, not a keystroke",
            {press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
             repeated(SDL_SCANCODE_RETURN, SDLK_RETURN, 30'000, KMOD_LALT), queue_empty(40'000)},
            {}},
        sequence_case{"Alt+I is the window's, the text SDL sends with it too",
                      {press(SDL_SCANCODE_I, SDLK_i, KMOD_LALT), text("i"),
                       repeated(SDL_SCANCODE_I, SDLK_i, 30'000, KMOD_LALT), text("i", 30'000),
                       release(SDL_SCANCODE_I, SDLK_i, 40'000), press(SDL_SCANCODE_A, SDLK_a),
                       text("a"), queue_empty(40'000)},
                      {{0x1E, 'a'}}},
        // AltGr+I types í on some layouts: A1h in code page 437.
        sequence_case{"AltGr+I is the layout's character",
                      {press(SDL_SCANCODE_I, SDLK_i, KMOD_RALT), text("\xC3\xAD"), queue_empty()},
                      {{0x17, 0xA1}}}),
    keyboard_events::row_name{});

// The desktop's repeat, in batches of its own as it comes.
INSTANTIATE_TEST_SUITE_P(
    DesktopRepeat, KeyboardSequences,
    ::testing::Values(
        sequence_case{
            "a letter's repeats and their text give nothing",
            {press(SDL_SCANCODE_R, SDLK_r, KMOD_NONE, 0), text("r"), queue_empty(0),
             repeated(SDL_SCANCODE_R, SDLK_r, 30'000), text("r", 30'000), queue_empty(30'000),
             repeated(SDL_SCANCODE_R, SDLK_r, 60'000), text("r", 60'000), queue_empty(60'000)},
            {{0x13, 'r'}}},
        sequence_case{"an arrow's repeats give nothing",
                      {press(SDL_SCANCODE_DOWN, SDLK_DOWN), queue_empty(0),
                       repeated(SDL_SCANCODE_DOWN, SDLK_DOWN, 30'000),
                       repeated(SDL_SCANCODE_DOWN, SDLK_DOWN, 60'000), queue_empty(60'000)},
                      {{0x50, 0x00}}},
        sequence_case{"the repeat's text is dropped, not the next key's",
                      {press(SDL_SCANCODE_R, SDLK_r), text("r"), queue_empty(0),
                       repeated(SDL_SCANCODE_R, SDLK_r, 30'000), text("r", 30'000),
                       press(SDL_SCANCODE_S, SDLK_s, KMOD_NONE, 30'000), text("s", 30'000),
                       queue_empty(30'000)},
                      {{0x13, 'r'}, {0x1F, 's'}}},
        sequence_case{"a repeat that brings no text drops nothing of the next batch",
                      {press(SDL_SCANCODE_R, SDLK_r), text("r"), queue_empty(0),
                       repeated(SDL_SCANCODE_R, SDLK_r, 30'000), queue_empty(30'000),
                       text("x", 40'000), queue_empty(40'000)},
                      {{0x13, 'r'}, {0x00, 'x'}}}),
    keyboard_events::row_name{});

// Checks what take tells its caller. A toggle or another named action belongs to the window, taken
// means the keyboard dealt with the event and asks nothing of the caller, and not_a_key means the
// event is not the keyboard's at all.
TEST(KeyboardInput, TellsItsEventsFromTheOthers) {
    using host::keyboard_input;
    // One keyboard serves the whole test, so its state carries over from call to call. Presses
    // follow each other here without releases, and the verdicts must not depend on having seen
    // one.
    keyboard_input keyboard;
    // Enter answers to either Alt, on the main block and on the keypad. The letters and digits
    // below answer to the left one alone.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT).event, 0),
              keyboard_input::verdict::toggle_fullscreen);
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT).event, 0),
              keyboard_input::verdict::toggle_fullscreen);
    // A repeat must not toggle again, or holding Alt+Enter would switch fullscreen back and forth
    // for as long as the keys are down.
    EXPECT_EQ(keyboard.take(repeated(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, KMOD_LALT).event, 0),
              keyboard_input::verdict::taken);
    // Without Alt, Enter is an ordinary key for the program.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_RETURN, SDLK_RETURN).event, 0),
              keyboard_input::verdict::taken);
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_I, SDLK_i, KMOD_LALT).event, 0),
              keyboard_input::verdict::toggle_inspector);
    // Held down, the key must not open and close the inspector in turn.
    EXPECT_EQ(keyboard.take(repeated(SDL_SCANCODE_I, SDLK_i, 0, KMOD_LALT).event, 0),
              keyboard_input::verdict::taken);
    // Right Alt is AltGr on many layouts, where it types characters, so the window leaves this
    // combination alone; the Pairing table expects {0x17, 0xA1} from it.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_I, SDLK_i, KMOD_RALT).event, 0),
              keyboard_input::verdict::taken);
    // Left Alt+1 to 5: the rumble test's; repeats and right Alt's are the program's keys.
    const std::pair<SDL_Keycode, keyboard_input::verdict> rumble_keys[] = {
        {SDLK_1, keyboard_input::verdict::rumble_weak},
        {SDLK_2, keyboard_input::verdict::rumble_strong},
        {SDLK_3, keyboard_input::verdict::rumble_both},
        {SDLK_4, keyboard_input::verdict::rumble_triggers},
        {SDLK_5, keyboard_input::verdict::rumble_length}};
    for (const auto& [key, verdict] : rumble_keys) {
        // SDL numbers the keys 1 to 9 in sequence both as scancodes and as keycodes, so the
        // distance from 1 carries over: SDLK_3 is 2 past SDLK_1 and gives SDL_SCANCODE_3. This
        // would not work for 0, which comes after 9 among the scancodes but before 1 among the
        // keycodes.
        const auto scan = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - SDLK_1));
        EXPECT_EQ(keyboard.take(press(scan, key, KMOD_LALT).event, 0), verdict);
        EXPECT_EQ(keyboard.take(repeated(scan, key, 0, KMOD_LALT).event, 0),
                  keyboard_input::verdict::taken);
        EXPECT_EQ(keyboard.take(press(scan, key, KMOD_RALT).event, 0),
                  keyboard_input::verdict::taken);
    }
    // The first digit past the range stays an ordinary key, which pins the upper end of the
    // shortcuts.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_6, SDLK_6, KMOD_LALT).event, 0),
              keyboard_input::verdict::taken);
    // Left Alt+D and Alt+F: the next device for stick A and B.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_D, SDLK_d, KMOD_LALT).event, 0),
              keyboard_input::verdict::next_device_a);
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_F, SDLK_f, KMOD_LALT).event, 0),
              keyboard_input::verdict::next_device_b);
    // A repeat that counted would run through the devices while the key is held.
    EXPECT_EQ(keyboard.take(repeated(SDL_SCANCODE_D, SDLK_d, 0, KMOD_LALT).event, 0),
              keyboard_input::verdict::taken);
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_D, SDLK_d, KMOD_RALT).event, 0),
              keyboard_input::verdict::taken);
    // Left Alt+M: the guided mapping.
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_M, SDLK_m, KMOD_LALT).event, 0),
              keyboard_input::verdict::map_pad);
    EXPECT_EQ(keyboard.take(repeated(SDL_SCANCODE_M, SDLK_m, 0, KMOD_LALT).event, 0),
              keyboard_input::verdict::taken);
    EXPECT_EQ(keyboard.take(press(SDL_SCANCODE_M, SDLK_m, KMOD_RALT).event, 0),
              keyboard_input::verdict::taken);
    // Releases and text count as the keyboard's too, though neither asks anything of the window.
    EXPECT_EQ(keyboard.take(release(SDL_SCANCODE_RETURN, SDLK_RETURN, 0).event, 0),
              keyboard_input::verdict::taken);
    EXPECT_EQ(keyboard.take(text("a").event, 0), keyboard_input::verdict::taken);
    // Zeroed, with only the type filled in: the type alone has to be enough to turn the event
    // away.
    SDL_Event other{};
    other.type = SDL_JOYDEVICEADDED;
    EXPECT_EQ(keyboard.take(other, 0), keyboard_input::verdict::not_a_key);
    other.type = SDL_WINDOWEVENT;
    EXPECT_EQ(keyboard.take(other, 0), keyboard_input::verdict::not_a_key);
}

}  // namespace
