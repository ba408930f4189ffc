#include "app/manager/addon_list_window.h"

#include <memory>

#include "app/catalogue/manager_model.h"
#include "app/run/manager_download.h"
#include "app/manager/manager_window.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "gui/widgets/lists/list_window.h"
#include "io/files/file.h"
#include "xml/archive/install_log.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

YString RecordName(const YXmlNode& node) {
    YString name;
    node.GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
    return name;
}

}  // namespace

AddonListItem::AddonListItem(const YString& text) : Text(text), boundFlag(&ownFlag_) { caption = YCaptionRef(text, 24); }

bool AddonListItem::SetState(uint8_t state) {
    YListItem::SetCheck(state);
    changed = 1;
    const uint8_t flag = state != 0 ? 1 : 0;
    if (*boundFlag != flag) *boundFlag = flag;
    return state != 0;
}

void AddonListItem::SetCheck(uint8_t check) { SetState(check); }

int32_t AddonListItem::Compare(const YListItemBase& other) const {
    YString text;
    other.GetText(text);
    return CompareTextNoCase(Text, text);
}

int32_t AddonListItem::CompareText(const YString& text) const { return CompareTextNoCase(Text, text); }

int32_t RunAddonListWindow(YControl* owner, const YString& name, const YString& title, const YArray<YString>& texts,
                           std::vector<bool>& ticked) {
    std::unique_ptr<YListWindow> window(new YListWindow(owner, title, true));
    window->SetName(name);
    window->saveSubControlState = false;
    YStringListBox& list = *window->list;
    list.multiSelect = true;
    list.itemChecks = true;  // the rows' check boxes are the choice the caller reads back
    for (int32_t i = 0; i < texts.Count(); ++i) {
        auto* row = new AddonListItem(texts[i]);
        if (static_cast<size_t>(i) < ticked.size() && ticked[static_cast<size_t>(i)]) row->SetState(1);
        list.Items().Add(row);
    }
    const int32_t result = window->RunModal();
    ticked.assign(static_cast<size_t>(texts.Count()), false);
    for (int32_t i = 0; i < list.Items().GetCount() && i < texts.Count(); ++i)
        ticked[static_cast<size_t>(i)] = (list.Items().GetItem(i)->GetState() & YListItemBase::kCheckMask) != 0;
    return result;
}

YArray<YString> ListInstallRecords(ManagerModel& model, const YString& folder) {
    YArray<YString> files;
    YFile::AddToFileList(false, true, folder, folder, false, files, nullptr);
    std::vector<std::unique_ptr<YXmlNode>> nodes;
    YArray<YString> names;
    YArray<YString> rows;
    for (const YString& file : files) {
        auto node = std::make_unique<YXmlNode>();
        try {
            LoadManagerDocument(*node, JoinPath(folder, file));
        } catch (const YException&) {
            continue;  // not a record: left out silently
        }
        YString packName = RecordName(*node);
        if (packName.IsEmpty()) {
            packName = GetFileNameWithoutExtension(file);
            YVariant value;
            value.SetText(packName);
            node->SetAttribute(YHashedName::FromLiteral("name"), value);
        }
        bool duplicate = false;
        for (const YString& row : rows) duplicate = duplicate || CompareTextNoCase(row, packName) == 0;
        if (!duplicate) rows.Append_String(packName);
        nodes.push_back(std::move(node));
        names.Append_String(file);
    }
    ScopedLock hold(model.contentPackRequestLock);
    model.installLogs.swap(nodes);
    model.installLogFiles.Clear_Strings();
    model.installLogFiles.AppendAll_Strings(names);
    return rows;
}

int32_t FlagInstallRecords(ManagerModel& model, const YArray<YString>& tickedTexts) {
    ScopedLock hold(model.contentPackRequestLock);
    int32_t count = 0;
    for (const YString& text : tickedTexts) {
        for (const std::unique_ptr<YXmlNode>& node : model.installLogs) {
            if (CompareTextNoCase(RecordName(*node), text) != 0) continue;
            YVariant flag;
            flag.SetInt32(1);
            node->SetAttribute(YHashedName::FromLiteral("uninstallflag"), flag);
            ++count;
        }
    }
    if (count > 0) {
        model.addonRequestFlags.exchange(1);
        ScopedLock download(g_managerDownload.lock);
        g_managerDownload.abortRequested = true;
    }
    return count;
}

void OnUninstallAddons(ManagerModel& model, const YString& folder, const AddonListChooser& choose) {
    bool pending = false;
    {
        ScopedLock hold(model.contentPackRequestLock);
        pending = (model.addonRequestFlags.load() & 1) != 0;
        if (!pending) {
            model.installLogs.clear();
            model.installLogFiles.Clear_Strings();
        }
    }
    if (pending) {
        if (model.messages)
            model.messages->ShowInformation(
                YString("Addon(s) uninstallation already in progress, please wait until it's finished and try again."));
        return;
    }
    try {
        const YArray<YString> rows = ListInstallRecords(model, folder);
        if (rows.Count() == 0) {
            if (model.messages)
                model.messages->ShowMarkupInformation(YString(
                    "<b>There are no addons, that could be uninstalled.</b><p><p>Note that addon installed prior to "
                    "version 14.09 could not be uninstalled. Please remove these manually or install them again to "
                    "enable this option."));
            return;
        }
        std::vector<bool> ticked(static_cast<size_t>(rows.Count()), false);
        if (!choose || choose(YString("Uninstall"), YString("Uninstall addons"), rows, ticked) != 1) return;
        YArray<YString> chosen;
        for (int32_t i = 0; i < rows.Count(); ++i) {
            if (static_cast<size_t>(i) < ticked.size() && ticked[static_cast<size_t>(i)]) chosen.Append_String(rows[i]);
        }
        FlagInstallRecords(model, chosen);
    } catch (const YException& e) {
        if (model.messages) model.messages->ShowErrorMessage(e.Message());
    }
}

void ManagerWindow::OnUninstallAddons() {
    app::OnUninstallAddons(model, GetInstalledProductsPath(),
                           [this](const YString& name, const YString& title, const YArray<YString>& texts,
                                  std::vector<bool>& ticked) {
                               return RunAddonListWindow(this, name, title, texts, ticked);
                           });
}

}  // namespace veltrane::inline app
