#pragma once
// The edit fields' services as this GUI gives them before the dialogs exist: the on-screen
// keyboard is YVirtualKeyboard, and an error message goes to the error hook. The dialogs install
// their own services (SetEditServices), which take precedence. GUI thread.

class EditServices;

/// The built-in services; the edit uses them while no others are installed.
EditServices& BuiltInEditServices();
