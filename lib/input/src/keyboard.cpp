/*
 * Maps key codes to named commands and characters, and feeds key states into the command system
 * shared with the other input devices. The constructor turns each table row into a command, Init
 * opens and prepares the device, and Update then copies the key buffer into those commands.
 * GetKeyCode goes the other way, from a position in the list of active commands back to a table
 * row and its character. Row number and command index must stay equal, because Update and
 * GetKeyCode use one for the other.
 */
#include "input/directinput_device.hpp"
#include "input/input_exception.hpp"
#include "plat/crt.hpp"

// Rows in command order; the code is the key's byte in the key-state buffer.
const std::array<KeyboardMapEntry, kNrKeyboardCommands> g_KeyboardMap = {{
    {0x01, "CM_KEYB_ESC", 27},         {0x02, "CM_KEYB_1", '1'},
    {0x03, "CM_KEYB_2", '2'},          {0x04, "CM_KEYB_3", '3'},
    {0x05, "CM_KEYB_4", '4'},          {0x06, "CM_KEYB_5", '5'},
    {0x07, "CM_KEYB_6", '6'},          {0x08, "CM_KEYB_7", '7'},
    {0x09, "CM_KEYB_8", '8'},          {0x0A, "CM_KEYB_9", '9'},
    {0x0B, "CM_KEYB_0", '0'},          {0x0C, "CM_KEYB_MINUS", '-'},
    {0x0D, "CM_KEYB_EQUALS", '='},     {0x0E, "CM_KEYB_BACK", 8},
    {0x0F, "CM_KEYB_TAB", 9},          {0x10, "CM_KEYB_Q", 'q'},
    {0x11, "CM_KEYB_W", 'w'},          {0x12, "CM_KEYB_E", 'e'},
    {0x13, "CM_KEYB_R", 'r'},          {0x14, "CM_KEYB_T", 't'},
    {0x15, "CM_KEYB_Y", 'y'},          {0x16, "CM_KEYB_U", 'u'},
    {0x17, "CM_KEYB_I", 'i'},          {0x18, "CM_KEYB_O", 'o'},
    {0x19, "CM_KEYB_P", 'p'},          {0x1A, "CM_KEYB_LBRACKET", '['},
    {0x1B, "CM_KEYB_RBRACKET", ']'},   {0x1C, "CM_KEYB_RETURN", 12},
    {0x1D, "CM_KEYB_LCONTROL", 0},     {0x1E, "CM_KEYB_A", 'a'},
    {0x1F, "CM_KEYB_S", 's'},          {0x20, "CM_KEYB_D", 'd'},
    {0x21, "CM_KEYB_F", 'f'},          {0x22, "CM_KEYB_G", 'g'},
    {0x23, "CM_KEYB_H", 'h'},          {0x24, "CM_KEYB_J", 'j'},
    {0x25, "CM_KEYB_K", 'k'},          {0x26, "CM_KEYB_L", 'l'},
    {0x27, "CM_KEYB_SEMICOLON", ';'},  {0x28, "CM_KEYB_APOSTROPHE", '\''},
    {0x29, "CM_KEYB_TILDE", '`'},      {0x2A, "CM_KEYB_LSHIFT", 0},
    {0x2B, "CM_KEYB_BACKSLASH", '\\'}, {0x2C, "CM_KEYB_Z", 'z'},
    {0x2D, "CM_KEYB_X", 'x'},          {0x2E, "CM_KEYB_C", 'c'},
    {0x2F, "CM_KEYB_V", 'v'},          {0x30, "CM_KEYB_B", 'b'},
    {0x31, "CM_KEYB_N", 'n'},          {0x32, "CM_KEYB_M", 'm'},
    {0x33, "CM_KEYB_COMMA", ','},      {0x34, "CM_KEYB_PERIOD", '.'},
    {0x35, "CM_KEYB_SLASH", '/'},      {0x36, "CM_KEYB_RSHIFT", 0},
    {0x37, "CM_KEYB_MULTIPLY", '*'},   {0x38, "CM_KEYB_LALT", 0},
    {0x39, "CM_KEYB_SPACE", ' '},      {0x3A, "CM_KEYB_CAPITAL", 0},
    {0x3B, "CM_KEYB_F1", 0},           {0x3C, "CM_KEYB_F2", 0},
    {0x3D, "CM_KEYB_F3", 0},           {0x3E, "CM_KEYB_F4", 0},
    {0x3F, "CM_KEYB_F5", 0},           {0x40, "CM_KEYB_F6", 0},
    {0x41, "CM_KEYB_F7", 0},           {0x42, "CM_KEYB_F8", 0},
    {0x43, "CM_KEYB_F9", 0},           {0x44, "CM_KEYB_F10", 0},
    {0x45, "CM_KEYB_NUMLOCK", 0},      {0x46, "CM_KEYB_SCROLL", 0},
    {0x47, "CM_KEYB_NUMPAD7", '7'},    {0x48, "CM_KEYB_NUMPAD8", '8'},
    {0x49, "CM_KEYB_NUMPAD9", '9'},    {0x4A, "CM_KEYB_SUBTRACT", '-'},
    {0x4B, "CM_KEYB_NUMPAD4", '4'},    {0x4C, "CM_KEYB_NUMPAD5", '5'},
    {0x4D, "CM_KEYB_NUMPAD6", '6'},    {0x4E, "CM_KEYB_ADD", '+'},
    {0x4F, "CM_KEYB_NUMPAD1", '1'},    {0x50, "CM_KEYB_NUMPAD2", '2'},
    {0x51, "CM_KEYB_NUMPAD3", '3'},    {0x52, "CM_KEYB_NUMPAD0", '0'},
    {0x53, "CM_KEYB_DECIMAL", '.'},    {0x57, "CM_KEYB_F11", 0},
    {0x58, "CM_KEYB_F12", 0},          {0x64, "CM_KEYB_F13", 0},
    {0x65, "CM_KEYB_F14", 0},          {0x66, "CM_KEYB_F15", 0},
    {0x9C, "CM_KEYB_NUMPADENTER", 0},  {0x9D, "CM_KEYB_RCONTROL", 0},
    {0xB5, "CM_KEYB_DIVIDE", '/'},     {0xB7, "CM_KEYB_SYSRQ", 0},
    {0xB8, "CM_KEYB_RALT", 0},         {0xC7, "CM_KEYB_HOME", 0},
    {0xC8, "CM_KEYB_UP", 0},           {0xC9, "CM_KEYB_PRIOR", 0},
    {0xCB, "CM_KEYB_LEFT", 0},         {0xCD, "CM_KEYB_RIGHT", 0},
    {0xCF, "CM_KEYB_END", 0},          {0xD0, "CM_KEYB_DOWN", 0},
    {0xD1, "CM_KEYB_NEXT", 0},         {0xD2, "CM_KEYB_INSERT", 0},
    {0xD3, "CM_KEYB_DELETE", 0},       {0xDB, "CM_KEYB_LWIN", 0},
    {0xDC, "CM_KEYB_RWIN", 0},         {0xDD, "CM_KEYB_APPS", 0},
}};

CKeyboardDevice::CKeyboardDevice() : CDirectInputDevice(plat::InputKind::Keyboard)
{
    // Insertion order decides the command index, so a row placed in the middle of the table shifts
    // the index of each later command: CM_KEYB_ESC gets 0, CM_KEYB_LEFT 96 and CM_KEYB_APPS 105.
    for (const KeyboardMapEntry& row : g_KeyboardMap)
        AddCommand(row.command);
}

bool CKeyboardDevice::Init(void*, void*, int ordinal)
{
    // False from OpenDevice is passed on as an ordinary answer, whereas a refused set-up step
    // below throws.
    if (!OpenDevice(ordinal, false))
        return false;
    plat::InputDevice* d = GetDevice();
    if (!d->set_data_format())
        INPUT_THROW("DIError : Failed to set keyboard data format");
    if (!d->set_cooperative_level(false))
        INPUT_THROW("DIError : Failed to set keyboard cooperative level");
    d->acquire(); // without focus the first read acquires again
    return true;
}

void CKeyboardDevice::Update()
{
    BeginUpdate();
    // A failed read throws with this text; when input is merely lost, m_State keeps the keys of
    // the last good read and they are applied again below.
    ReadState(m_State, "DIError : Failed to get keyboard data");
    // The commands were added in map order: row i is command i.
    for (int i = 0; i < kNrKeyboardCommands; ++i)
        SetCommandStateAt(i, (m_State.keys[g_KeyboardMap[static_cast<std::size_t>(i)].scanCode] & 0x80) != 0);
}

char CKeyboardDevice::GetKeyCode(int position, bool* wasDown)
{
    // position counts active commands, not table rows: with five keys held, 0 to 4 are accepted
    // and 5 throws.
    if (position < 0 || position >= m_NrCommands)
        INPUT_THROW("Key position %d outside the %d active keys!", position, m_NrCommands);
    // With only the 1 and A keys held, positions 0 and 1 give the indices 1 and 29, whose rows
    // hold '1' and 'a'.
    const int index = m_ActiveCommands[static_cast<std::size_t>(position)];
    const CInputCommand& c = GetCommands()[static_cast<std::size_t>(index)];
    // The range test comes first so that the table is not read past its end; the name comparison
    // then confirms that the row and the command still belong together.
    if (index >= kNrKeyboardCommands ||
        !plat::iequals(g_KeyboardMap[static_cast<std::size_t>(index)].command, c.GetName()))
        INPUT_THROW("Key named %s not found in keyboard map!", c.GetName().c_str());
    // wasDown may be null. A previous value above 0 means the command was already on before this
    // update, including one part way up an analog ramp.
    if (wasDown)
        *wasDown = c.m_PreviousValue > 0.0f;
    return g_KeyboardMap[static_cast<std::size_t>(index)].character;
}
