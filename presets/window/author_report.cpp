/*
 * Counts the presets of a folder by author and delivers the result as text. One walk over the
 * folder's tree fills a list of authors, a parallel list of counts and a map from author to
 * position; the lines are built and sorted after the walk. The command runs this on the current
 * folder inside RunReportingErrors, then copies the report and shows it.
 */
#include "presets/window/author_report.h"

#include <cstdint>
#include <map>
#include <vector>

#include "core/base/array.h"
#include "core/containers/hashed_name.h"
#include "core/base/format.h"
#include "core/text/sort_strings.h"
#include "core/text/text_compare.h"
#include "gui/dialogs/message_box.h"
#include "gui/control/clipboard.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_window.h"
#include "xml/text/xml_entity_table.h"
#include "xml/dom/xml_node.h"
#include "xml/dom/xml_tree_iterator.h"

namespace veltrane::inline presets {

// Three presets with the infos "Author: Abc", "author: ABC\nBass" and one without the marker give
// a total of 3, 1 undefined and the line "Abc: 2". The total is the sum of the undefined presets
// and all author counts.
YString MakeAuthorReport(const YXmlNode& folder) {
    static const YHashedName kInfo = YHashedName::FromLiteral("info");
    static const YString kPreset("preset");
    static const YString kMarker("Author: ");
    int32_t total = 0;
    int32_t undefined = 0;
    YArray<YString> order;  // first spellings in the order met
    std::vector<int32_t> counts;
    // author -> position in `order`; the text comparison folds case and accents, so the map
    // finds every spelling of an author (a hashed map would miss accents in other buckets)
    struct NoCase {
        bool operator()(const YString& a, const YString& b) const { return CompareTextNoCase(a, b) < 0; }
    };
    std::map<YString, int32_t, NoCase> index;

    YXmlTreeIterator walk;
    walk.Start(const_cast<YXmlNode&>(folder));
    // Skipped so that the count covers what lies inside the folder and not the folder element.
    walk.Next();  // the folder itself
    while (walk.Next()) {
        const YXmlNode& node = *walk.Current();
        if (CompareTextNoCase(node.Name(), kPreset) != 0) continue;
        YString info;
        node.GetAttributeText(info, kInfo, YString());
        const int32_t at = info.FindNoCase(kMarker, 0);
        if (at < 0) {
            ++undefined;
        } else {
            YString author = info.Substring(at + kMarker.Length(), info.Length() - at - kMarker.Length());
            const int32_t lineFeed = author.Find(YString("\n"), 0);
            if (lineFeed >= 0) author.Delete(lineFeed, author.Length() - lineFeed);
            if (auto known = index.find(author); known != index.end()) {
                ++counts[static_cast<size_t>(known->second)];
            } else {
                // The count is read before the append, so it is the position the author is about
                // to take; `order` and `counts` must grow together for that position to fit both.
                index.emplace(author, order.Count());
                order.Append_String(author);
                counts.push_back(1);
            }
        }
        ++total;
    }
    walk.Destroy();

    YArray<YString> lines;
    for (int32_t i = 0; i < order.Count(); ++i) {
        YString line = order[i];
        line.Append(YString(": "));
        line.Append(YString::FromInt(counts[static_cast<size_t>(i)]));
        lines.Append_String(line);
    }
    // Sorting the finished lines, not `order`, keeps the positions shared with `counts` valid
    // while the lines are built.
    SortStrings(lines);
    YString report = YFormat("Total: {0}\nUndefined: {1}\n").AddInt(total).AddInt(undefined).text;
    report.Append(YString("\n"));
    report.Append(lines.Join_Strings(YString("\n")));
    return report;
}

void RunAuthorReport(PresetWindow& window) {
    PresetFolderItem* current = window.folderTree != nullptr ? window.folderTree->Current() : nullptr;
    // With no tree, no current row or no folder behind the row the command does nothing and leaves
    // the clipboard alone.
    if (current == nullptr || current->folder == nullptr) return;
    RunReportingErrors(window, [&] {
        const YString report = MakeAuthorReport(*current->folder);
        // The clipboard gets the report unescaped; the escaped form is for the message box alone.
        CopyTextToClipboard(report);
        ShowInformation(&window, EscapeXmlText(report));  // the authors' names are shown as text
    });
}

}  // namespace veltrane::inline presets
