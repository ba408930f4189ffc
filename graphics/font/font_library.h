#pragma once
// The process-wide font library (FreeType), started and ended by a plain use counter. The module
// calls both through its font-library hooks once InstallFontLibraryHooks has set them (the
// program's start-up does, before the module starts); tests call them directly. Only the 0 to 1
// and 1 to 0 steps do work. Main thread, while no text is laid out elsewhere.

namespace veltrane::inline graphics {

/// Counter + 1; the first call starts the font engine.
void AcquireFontLibrary();
/// Counter - 1; the last call deletes the system font list (and clears its scanned flag) and what
/// the lookups remembered, every registered font face and the shared font-file mappings, and ends
/// the font engine. Faces and fonts still held become invalid.
void ReleaseFontLibrary();
/// Makes the module start and end the font library (SetFontLibraryHooks). Call before the first
/// module is built; calling it again does no harm.
void InstallFontLibraryHooks();

}  // namespace veltrane::inline graphics
