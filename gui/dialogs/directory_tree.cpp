#include "gui/dialogs/directory_tree.h"

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool decorate)
    : YTreeView<YDirectoryItem>(parent, name), favourites_(YString()) {
    rootOptions_ = decorate ? YDirectoryItem::kDecorate : 0;
    SetRoot(YDirectoryItem::YDirectoryItem_Root(rootPath, decorate).release());
}
YDirectoryTree::~YDirectoryTree() = default;
void YDirectoryTree::AddButtons() {}
void YDirectoryTree::SetRootPath(const YString&, bool, bool) {}
void YDirectoryTree::GoToPath(const YString&, bool) {}
void YDirectoryTree::SelectRelativePath(const YString&, bool) {}
YDirectoryItem* YDirectoryTree::FindItem(const YString&, bool) { return nullptr; }
YString YDirectoryTree::GetSelectedPath(const YDirectoryItem* item) const {
    if (item == nullptr) item = Current();
    return item != nullptr ? GetDirectoryItemPath(*item) : YString();
}
YString YDirectoryTree::CurrentOrRootPath() const {
    const YDirectoryItem* item = Current() != nullptr ? Current() : Root();
    return item != nullptr ? GetDirectoryItemPath(*item) : YString();
}
YString YDirectoryTree::RootPath() const { return Root() != nullptr ? GetDirectoryItemPath(*Root()) : YString(); }
bool YDirectoryTree::SaveState(YXmlNode& node) {
    YTreeView<YDirectoryItem>::SaveState(node);
    return true;
}
void YDirectoryTree::LoadState(YXmlNode& node) { YTreeView<YDirectoryItem>::LoadState(node); }
void YDirectoryTree::OnCreate() {}
void YDirectoryTree::OnRename() {}
void YDirectoryTree::OnDelete() {}
void YDirectoryTree::OnShortcut(int32_t) {}
void YDirectoryTree::OnDrives() {}
void YDirectoryTree::OnDriveChosen(int32_t) {}
void YDirectoryTree::OnFavourites() {}
void YDirectoryTree::OnFavouriteChosen(int32_t) {}
bool YDirectoryTree::CreateDirectoryNamed(const YString&) { return false; }
bool YDirectoryTree::RenameCurrentTo(const YString&) { return false; }
bool YDirectoryTree::DeleteCurrent() { return false; }
bool YDirectoryTree::DeleteRefused(const YString&) { return true; }
YString YDirectoryTree::CheckedFolderName(const YString&) { return YString(); }
void YDirectoryTree::ShowFavourite(const YString&) {}
void YDirectoryTree::ShowFavouritesInformation(const YString&) {}
void YDirectoryTree::ShowFavouritesError(const YString&) {}
bool YDirectoryTree::AskFavouritesQuestion(const YString&) { return false; }
void YDirectoryTree::MakeRootCaption(const YString&) {}
void YDirectoryTree::UpdateDeleteButton() {}
void YDirectoryTree::OnButton(YEventArgs&) {}
void YDirectoryTree::OnSelectionChangedInternal(YEventArgs&) {}
void YDirectoryTree::ShowError(const YString&) {}

YString GetDirectoryItemRelativePath(const YDirectoryItem&) { return YString(); }
void InstallDirectoryTreeCreator() {}
void SetDirectoryLauncher(DirectoryLauncher*) {}
bool LocateDirectory(const YString&) { return false; }
