#include "gui/dialogs/file_selector.h"

#include "gui/dialogs/file_list_box.h"

YFileSelector::YFileSelector(YControl* parent, const YString& name, const YString& rootPath,
                             const FileTypeFilterList* filters, uint16_t options)
    : YPanel(parent, name, false), filters_(filters), options_(options), rootEmpty_(rootPath.IsEmpty()) {
    list_ = new YFileListBox(this, YString("FileList"), (options & kFileIcons) != 0);
    SetClientControl(list_);
}
YFileSelector::~YFileSelector() = default;
void YFileSelector::Arrange() { YPanel::Arrange(); }
void YFileSelector::GetHelp(YXmlNode& node) { YPanel::GetHelp(node); }
void YFileSelector::NotifyChange(YControl* child) { (void)child, PostOnChange(); }
bool YFileSelector::AcceptFiles(const std::vector<YString>& files, YPixelPoint point) { return (void)files, (void)point, false; }
void YFileSelector::LoadState(YXmlNode& node) { YPanel::LoadState(node); }
void YFileSelector::Refresh(const YString& fileName) { (void)fileName; }
void YFileSelector::SetRootPath(const YString& path, bool captionFromPath) { (void)path, (void)captionFromPath; }
void YFileSelector::SelectPath(const YString& relativePath, const YString& fileName) { (void)relativePath, (void)fileName; }
void YFileSelector::SelectFile(const YString& path) { (void)path; }
void YFileSelector::SetFilter(const FileTypeFilterList* filters) { filters_ = filters; }
void YFileSelector::GetSelectedFiles(YArray<YString>& files) { (void)files; }
YString YFileSelector::CurrentDirectory() const { return YString(); }
void YFileSelector::OnTreeSelectionChanged(YEventArgs24& args) { (void)args; }
void YFileSelector::OnListDoubleClick(YEventArgs24& args) { (void)args; }
void YFileSelector::OnListSelectionChanged(YEventArgs24& args) { (void)args; }
void YFileSelector::OnStep(YEventArgs32B& args) { (void)args; }
void YFileSelector::OnRandom(YEventArgs32B& args) { (void)args; }
void YFileSelector::PostFileChosen() {}
void YFileSelector::AddStepButtons() {}
