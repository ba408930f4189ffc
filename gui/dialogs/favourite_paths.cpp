/*
 * Turns a list of folders stored as XML into menu rows and carries out the row that was picked.
 * BuildMenu reads the file and keeps the sorted paths in menuPaths_; OnChosen later takes a small
 * id as an index into that same list, so the menu has to be built first. Adding and removing load
 * the document afresh, change one child and hand the whole tree to Save. When they fail to read or
 * write, the host shows the message and no YException from that step leaves the class.
 */
#include "gui/dialogs/favourite_paths.h"

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/sort_strings.h"
#include "io/files/file.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline gui {

namespace {

const YString kRootName("FavouritePaths");
const YString kPathName("Path");

YString FilledWithPath(const char* format, const YString& path) { return YFormat(YString(format)).AddText(path).text; }

// Paths are compared exactly: Linux file names are case-sensitive, and adding and removing must
// agree on what counts as the same folder.
YXmlNode* FindPath(const YXmlNode& doc, const YString& path) {
    for (YXmlNode* child = doc.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Name() == kPathName && child->Value().ToString() == path) return child;
    }
    return nullptr;
}

}  // namespace

YString YFavouritePaths::DefaultFilePath() { return YModule::GetDataPath_File_User("FavouritePaths.xml", false); }

bool YFavouritePaths::LoadDocument(const YString& filePath, YXmlNode& doc, YString& error) {
    // The root is reset before the file is looked for, so a missing file counts as success and
    // hands Add a named, empty root to which the first path can be appended.
    doc.Clear();
    doc.SetName(kRootName);
    if (!YFile::Exists(filePath)) return true;
    try {
        YFileStream stream(filePath, YFileStream::kRead);
        // The limit itself still passes: 4 << 20 is 4194304 bytes, so a file of 4194305 bytes is
        // the first to be refused.
        if (stream.GetSize() > kMaxFileBytes) {
            error = FilledWithPath("The favourites file \"{0}\" is too large.", filePath);
            return false;
        }
        doc.Load(stream);
        return true;
    } catch (const YException& e) {
        error = e.Message();
    }
    // A load that threw may have filled part of the tree. Clearing it keeps half a list out of
    // BuildMenu, which uses the document without looking at the result.
    doc.Clear();
    doc.SetName(kRootName);
    return false;
}

std::vector<FavouriteMenuEntry> YFavouritePaths::BuildMenu() {
    YXmlNode doc;
    YString ignored;
    LoadDocument(filePath_, doc, ignored);
    menuPaths_.Clear_Strings();
    for (YXmlNode* child = doc.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Name() == kPathName) menuPaths_.Append_String(child->Value().ToString());
    }
    // The sort has to come before the ids are given out, because each id is a position in the
    // sorted list. Two favourites give the ids 0, 1, -1, 10000 and 10001.
    SortStrings(menuPaths_);

    std::vector<FavouriteMenuEntry> entries;
    for (int32_t i = 0; i < menuPaths_.Count(); ++i) entries.push_back({menuPaths_[i], kDirectoryIcon, i});
    if (!entries.empty()) entries.push_back({YString(), 0, kSeparatorId});
    entries.push_back({YString("Add selected directory to favourites"), kAddIcon, kAddId});
    entries.push_back({YString("Remove selected directory from favourites"), kRemoveIcon, kRemoveId});
    return entries;
}

void YFavouritePaths::OnChosen(int32_t id, FavouritesHost& host) {
    if (id == kAddId) {
        Add(host, host.SelectedFavouritePath());
    } else if (id == kRemoveId) {
        YString path = host.SelectedFavouritePath();
        // False means that the file was readable and the path was not in it. A failed load or save
        // gives true, since its error has already been shown.
        if (!RemoveFromFile(host, path)) {
            host.ShowFavouritesInformation(FilledWithPath("Directory '{0}' is not present in the Favourites.", path));
        }
    } else if (id >= 0 && id < menuPaths_.Count()) {
        YString favourite = menuPaths_[id];
        if (YFile::IsDirectory(favourite)) {
            host.ShowFavourite(favourite);
        } else if (host.AskFavouritesQuestion(
                       FilledWithPath("Directory '{0}' doesn't exist. Do you want to remove it from the favourites?",
                                      favourite))) {
            RemoveFromFile(host, favourite);
        }
    }
}

void YFavouritePaths::Add(FavouritesHost& host, const YString& path) {
    // Duplicates are looked for in the paths of the last built menu, by exact spelling: "/Data"
    // and "/data" are two favourites.
    for (const YString& entry : menuPaths_) {
        if (entry == path) {
            host.ShowFavouritesInformation(FilledWithPath("Directory '{0}' already is in the Favourites.", path));
            return;
        }
    }
    // A file that exists but cannot be read is left alone: writing it now would keep only the
    // new entry.
    YXmlNode doc;
    YString error;
    if (!LoadDocument(filePath_, doc, error)) {
        host.ShowFavouritesError(error);
        return;
    }
    doc.AddChild(kPathName)->Value().SetText(path);
    try {
        Save(doc);
    } catch (const YException& e) {
        host.ShowFavouritesError(e.Message());
    }
}

bool YFavouritePaths::RemoveFromFile(FavouritesHost& host, const YString& path) {
    YXmlNode doc;
    YString error;
    if (!LoadDocument(filePath_, doc, error)) {
        host.ShowFavouritesError(error);
        return true;
    }
    YXmlNode* child = FindPath(doc, path);
    // Leaving before Save keeps the file untouched when there is nothing to remove.
    if (child == nullptr) return false;
    doc.RemoveChild(child, false);
    try {
        Save(doc);
    } catch (const YException& e) {
        host.ShowFavouritesError(e.Message());
    }
    return true;
}

// XML text, replacing the file whole or not at all.
void YFavouritePaths::Save(const YXmlNode& doc) const {
    // The text is built in memory first, so an exception while it is being produced comes before
    // the file is touched.
    YMemoryStream text;
    doc.Save(text, false, false);
    WriteWholeFile(filePath_, text.Data(), text.GetSize());
}

}  // namespace veltrane::inline gui
