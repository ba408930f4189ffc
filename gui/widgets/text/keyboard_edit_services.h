#pragma once
// The edit fields' services as this GUI gives them: the on-screen keyboard is YVirtualKeyboard,
// and an error message shows in the modal error box. Services installed with SetEditServices
// take precedence. GUI thread.

class EditServices;

/// The built-in services; the edit uses them while no others are installed.
EditServices& BuiltInEditServices();
