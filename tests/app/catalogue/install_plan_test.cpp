// The install plan as a value: tables of a catalogue and a selection, and the plan request
// resolution makes of them, with no window. Planning changes no record.

#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/install_plan.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "tests/support/text_helpers.h"

namespace {

using veltrane::test::Ascii;

// One plug-in of a table. The defaults let a row name only what matters: {"Delay"} is neither
// installed nor selected, {"Echo", true, false} is installed but deselected.
struct PluginRow {
    const char* name;
    bool installed = false;
    bool selected = false;
    const char* flags = "";
    // Becomes the "all" setting on the plug-in's catalogue node, which Build writes only when this
    // is true.
    bool wantsAll = false;
};

// One package of a table. Flags come before installed, so an installed package without flags needs
// the empty string: {"Echo_data", "", true}.
struct PackageRow {
    const char* name;
    const char* flags = "";
    bool installed = false;
    // Marks the package as one for the other platform; such a package stays "-" in the plan even
    // when a selected plug-in wants it.
    bool mac = false;
};

// One row of the planning table. The rows are filled by position, so a field added or moved here
// shifts the values of every row below.
struct PlanCase {
    const char* what;
    std::vector<PluginRow> plugins;
    std::vector<PackageRow> packages;
    // The run.
    bool silent = false;
    // Names match without regard to case: the row that lists "echo" expects the plug-in Echo.
    std::vector<const char*> list;  // the command line's plug-ins
    bool cloud = false;
    bool repair = false;
    // The plan: each package as Describe gives it, in catalogue order; the plug-ins by name.
    std::vector<std::string> expected;
    // A plug-in can stand here although no package is planned for it, as in the row whose packages
    // are all for the other platform.
    std::vector<std::string> install;
    std::vector<std::string> uninstall;
    // Plug-ins to remove for which no package was found. With no binaries package, Delay ends up
    // here because EchoDelay_data is not taken as its own package.
    std::vector<std::string> unresolved;
    // True in the rows where at least one package has a step, false where all of them are "-".
    bool result = false;
};

/// "install", "redownload", "uninstall" as planned, then "names=" and the names; "-" for a
/// package the plan leaves alone.
std::string Describe(const PackagePlan& step) {
    // The parts come in a fixed order whatever the plan sets first, so the tables can compare
    // plain text: install and redownload with the name Echo give "install redownload names=Echo".
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (step.install) add("install");
    if (step.redownload) add("redownload");
    if (step.uninstall) add("uninstall");
    if (step.names.Count() > 0) {
        std::string names;
        // Names are joined with semicolons in the order the plan holds them, as in
        // "names=Echo;Delay"; another order would fail the comparison.
        for (const YString& name : step.names) names += (names.empty() ? "" : ";") + Ascii(name);
        add("names=" + names);
    }
    return text.empty() ? "-" : text;
}

// Keeps the order of the plan's list, so the comparisons check order as well as content.
std::vector<std::string> Names(const std::vector<PluginItem*>& plugins) {
    std::vector<std::string> out;
    for (PluginItem* plugin : plugins) out.push_back(Ascii(plugin->name));
    return out;
}

// Turns table rows into records of the model, with catalogue and settings nodes behind them, and
// sets their state by hand instead of reading it from a disk.
class InstallPlanTest : public CatalogueTest {
protected:
    // Adds to what the model already holds. A test that builds more than once must clear
    // model.plugins and model.packages first, or the records of the earlier rows would be planned
    // as well.
    void Build(const std::vector<PluginRow>& plugins, const std::vector<PackageRow>& packages) {
        for (const PluginRow& row : plugins) {
            YXmlNode& item = catalogue.AddPlugin(YString("Effects"), YString(row.name));
            if (row.wantsAll) widgetxml::SetInt(item, "all", 1);
            YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.pluginSettings, YString(row.name));
            // The record is handed to the model's list with its catalogue node and settings node;
            // the test itself does not delete it.
            auto* plugin = new PluginItem(&model, &item, &state, YString("Effects"), 0, YString(), false,
                                          YString(row.name), YString(row.flags));
            plugin->hasTile = true;
            plugin->installed = row.installed ? 1 : 0;
            plugin->selected = row.selected;
            model.plugins.Append_String(plugin);
        }
        for (const PackageRow& row : packages) {
            YXmlNode& files = catalogue.AddPackage(YString(row.name), YString(), YString(row.flags));
            if (row.mac) widgetxml::SetInt(files, "mac", 1);
            // Each package gets a settings node under its own name, as the plug-ins do in their
            // own settings list.
            YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, YString(row.name));
            auto* package = new PackageItem(&model, &files, &state, nullptr, YString(row.name), YString(row.name),
                                            YString(row.flags));
            package->installed = row.installed ? 1 : 0;
            model.packages.Append_String(package);
        }
    }
    /// What the records hold that a plan could change.
    std::string Records() {
        // The digits after a package's name are its download, install and uninstall marks and its
        // number of names: "Echo_data:0102" is marked to install, with two names. Comparing the
        // text before and after planning shows a mark that was changed.
        std::string text;
        for (PackageItem* package : model.packages)
            text += Ascii(package->name) + ":" + std::to_string(package->download) + std::to_string(package->install) +
                    std::to_string(package->uninstall) + std::to_string(package->names.Count()) + " ";
        for (PluginItem* plugin : model.plugins)
            text += Ascii(plugin->name) + ":" + std::to_string(plugin->install) + std::to_string(plugin->uninstall) + " ";
        return text;
    }

    // Tests that loop over cases assign a fresh RunOptions for each one; otherwise the plug-in
    // list would keep the names of the case before.
    RunOptions options;
};

// Whether a package of this name is in the table decides how a deselected plug-in goes: with it
// the binaries are installed again without that plug-in, without it the plug-in's own package is
// removed.
const char* const kBinaries = "VURAdozavu_binx64";

TEST_F(InstallPlanTest, ACatalogueAndASelectionGiveThePlan) {
    // In the first row Echo is selected and not installed, Delay neither. The binaries and the
    // gbypluginname presets are planned with the name Echo, Echo_data is planned without names
    // because it belongs to Echo alone, and Delay_data stays "-". In the row where Echo wants all,
    // Presets is planned without names, so it is not limited to certain plug-ins, and
    // Tonalith_Echo comes too although no plug-in of that name is in the table.
    const std::vector<PlanCase> cases = {
        {"a selected plug-in wants the binaries, its own package and the by-plug-in presets",
         {{"Echo", false, true}, {"Delay"}},
         {{kBinaries, "global"}, {"Echo_data"}, {"Delay_data"}, {"Presets", "gbypluginname"}},
         false,
         {},
         false,
         false,
         {"install names=Echo", "install", "-", "install names=Echo"},
         {"Echo"},
         {},
         {},
         true},
        {"an installed plug-in still selected: nothing new to do",
         {{"Echo", true, true}},
         {{kBinaries, "global", true}, {"Echo_data", "", true}},
         false,
         {},
         false,
         false,
         {"-", "-"},
         {},
         {},
         {},
         false},
        {"repair plans the selected installed plug-in again, and every installed package",
         {{"Echo", true, true}},
         {{kBinaries, "global", true}, {"Echo_data", "", true}, {"Other", "", true}},
         false,
         {},
         false,
         true,
         {"install names=Echo", "install", "install"},
         {"Echo"},
         {},
         {},
         true},
        {"a package for the other platform is never planned",
         {{"Echo", false, true}},
         {{kBinaries, "global", false, true}, {"Echo_data", "", false, true}},
         false,
         {},
         false,
         false,
         {"-", "-"},
         {"Echo"},
         {},
         {},
         false},
        {"deselecting an installed plug-in reinstalls the binaries, which then leave it out",
         {{"Echo", true, false}, {"Delay", true, true}},
         {{kBinaries, "global", true}, {"Echo_data", "", true}},
         false,
         {},
         false,
         false,
         {"install", "-"},
         {},
         {"Echo"},
         {},
         true},
        {"without a binaries package a deselected plug-in's own package is removed, named for it",
         {{"Echo", true, false}, {"Delay", true, false}},
         {{"Echo_data", "", true}, {"EchoDelay_data", "", true}},
         false,
         {},
         false,
         false,
         {"uninstall names=Echo", "-"},
         {},
         {"Echo", "Delay"},
         {"Delay"},
         true},
        {"a silent run takes the list, not the tiles, and plans a listed installed plug-in again",
         {{"Echo", true, false}, {"Delay", false, true}},
         {{kBinaries, "global", true}, {"Delay_data"}},
         true,
         {"echo"},
         false,
         false,
         {"install names=Echo", "-"},
         {"Echo"},
         {},
         {},
         true},
        {"a plug-in that wants all: the by-plug-in package gets no names, other plug-ins' packages come",
         {{"Echo", false, true, "", true}, {"Delay", false, true}},
         {{"Presets", "gbypluginname"}, {"Delay_data"}, {"Tonalith_Echo"}, {"Tonalith_Big"}, {"Old", "", true}},
         false,
         {},
         false,
         false,
         {"install", "install", "install", "-", "-"},
         {"Echo", "Delay"},
         {},
         {},
         true},
        {"a cloud host's silent run: no redistributable, and VST3 only",
         {{"Echo", false, false}},
         {{"REDIST_x64", "global"}, {kBinaries, "global"}},
         true,
         {"Echo"},
         true,
         false,
         {"-", "install names=Echo"},
         {"Echo"},
         {},
         {},
         true},
    };
    for (const PlanCase& c : cases) {
        // Puts the row's description into each failure message, since all rows share the checks
        // below.
        SCOPED_TRACE(c.what);
        model.plugins.Clear_Objects();
        model.packages.Clear_Objects();
        options = RunOptions();
        Build(c.plugins, c.packages);
        options.SilentMode = c.silent;
        options.CloudMode = c.cloud;
        for (const char* name : c.list) options.SilentPluginList.Append_String(YString(name));
        // Taken after Build and before planning, so that only a change made by the planner can
        // make the two texts differ.
        const std::string before = Records();
        // The last argument asks for packages to be fetched again; it is false here, so no row
        // expects "redownload".
        const InstallPlan plan = PlanInstallRequests(model, options, c.repair, false);
        std::vector<std::string> described;
        for (const PackagePlan& step : plan.packages) described.push_back(Describe(step));
        // Comparing whole lists also checks their length: the plan must have a step for every
        // package, even one it leaves alone.
        EXPECT_EQ(described, c.expected);
        EXPECT_EQ(Names(plan.install), c.install);
        EXPECT_EQ(Names(plan.uninstall), c.uninstall);
        EXPECT_EQ(Names(plan.unresolved), c.unresolved);
        EXPECT_EQ(plan.result, c.result);
        // Expected only for a repair that has something to do; in the other rows it must be false.
        EXPECT_EQ(plan.deleteSecurityInfoFiles, c.repair && c.result);
        EXPECT_EQ(Records(), before);  // planning marks nothing
        if (c.cloud) {
            // Index 1 is VST3, the same index the format boxes use, so {0, 1, 0} means VST3 and
            // nothing else.
            EXPECT_EQ(std::vector<int>(plan.selectedFormats, plan.selectedFormats + 3), (std::vector<int>{0, 1, 0}));
        }
    }
}

TEST_F(InstallPlanTest, ARepairThatFetchesAgainAndAFormatChange) {
    Build({{"Echo", true, true}}, {{kBinaries, "global", true}, {"Echo_data", "", true}});
    // The first flag asks for a repair, the second for a new download. With the first alone, the
    // same packages give "install" without "redownload", as the repair row above shows.
    InstallPlan plan = PlanInstallRequests(model, options, true, true);
    EXPECT_EQ(Describe(plan.packages[0]), "install redownload names=Echo");
    EXPECT_EQ(Describe(plan.packages[1]), "install redownload");

    // Nothing chosen anew, but the VST3 box changed since the last run: the binaries are planned
    // for the installed plug-ins, so that their files come in the new format.
    bool vst3 = true;
    // The model keeps a pointer to this local variable, so it must be set back to null before the
    // test ends.
    model.formatBoxes[1] = &vst3;
    plan = PlanInstallRequests(model, options, false, false);
    EXPECT_TRUE(plan.result);
    EXPECT_EQ(Describe(plan.packages[0]), "install names=Echo");
    // Once the applied format agrees with the box there is no change left, and the same call plans
    // nothing.
    model.appliedFormats[1] = 1;
    EXPECT_FALSE(PlanInstallRequests(model, options, false, false).result);
    model.formatBoxes[1] = nullptr;
}

TEST_F(InstallPlanTest, UninstallingEverythingOrTheListedPlugins) {
    // A case of removal. An empty list stands for everything installed, whether or not
    // uninstallMode is set; with the mode on, a list narrows the removal to the plug-ins it names.
    struct Case {
        const char* what;
        bool uninstallMode;
        std::vector<const char*> list;
        std::vector<std::string> expected;
        std::vector<std::string> uninstall;
        // The two packages removed in each case make 2.0; a package left alone adds nothing. Small
        // whole numbers are exact in a float, so plain equality works.
        float progressTotal;
    };
    const std::vector<Case> cases = {
        {"everything installed goes, with every plug-in's names",
         false,
         {},
         {"uninstall names=Echo;Delay", "uninstall names=Echo;Delay", "-"},
         {"Echo", "Delay"},
         2.0f},
        {"/uninstall with a list: the binaries and the listed plug-in's own package",
         true,
         {"Echo"},
         {"uninstall names=Echo", "uninstall names=Echo", "-"},
         {"Echo"},
         2.0f},
        {"/uninstall without a list: everything installed, as the uninstall-all action",
         true,
         {},
         {"uninstall names=Echo;Delay", "uninstall names=Echo;Delay", "-"},
         {"Echo", "Delay"},
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.plugins.Clear_Objects();
        model.packages.Clear_Objects();
        options = RunOptions();
        // Delay_data is not installed, so its step is "-" in every case, even where Delay itself
        // is removed.
        Build({{"Echo", true}, {"Delay", true}}, {{kBinaries, "global", true}, {"Echo_data", "", true}, {"Delay_data"}});
        options.UninstallMode = c.uninstallMode;
        for (const char* name : c.list) options.SilentPluginList.Append_String(YString(name));
        const std::string before = Records();
        const InstallPlan plan = PlanUninstall(model, options);
        std::vector<std::string> described;
        for (const PackagePlan& step : plan.packages) described.push_back(Describe(step));
        EXPECT_EQ(described, c.expected);
        // With only Echo listed, Delay must be missing here although it is installed too.
        EXPECT_EQ(Names(plan.uninstall), c.uninstall);
        EXPECT_EQ(plan.progressTotal, c.progressTotal);
        EXPECT_EQ(Records(), before);
    }
}

/// The names of the packages a plug-in's request rests on.
std::vector<std::string> RequestOf(const InstallPlan& plan, const PluginItem& plugin) {
    std::vector<std::string> out;
    // Gathers the packages of every request made for this plug-in, in plan order. A plug-in
    // without a request gives an empty list, which the tests use to show that nothing was asked
    // for it.
    for (const PluginRequest& request : plan.requests)
        if (request.plugin == &plugin)
            for (PackageItem* package : request.packages) out.push_back(Ascii(package->name));
    return out;
}

// Each plug-in's request names what it rests on: the packages installed for it (a package the
// catalogue refused among them, which the plan names as one it cannot install), or the packages
// that remove its files. Carrying the plan out hands the requests to the plug-ins and makes the
// refusal the run's known failure.
TEST_F(InstallPlanTest, EachRequestNamesThePackagesItRestsOn) {
    // Echo is to be installed, Delay to be removed, and Chorus is installed and stays. There is no
    // binaries package, so Delay's removal has to rest on its own package.
    Build({{"Echo", false, true}, {"Delay", true, false}, {"Chorus", true, true}},
          {{"Echo_data"}, {"Delay_data", "", true}, {"Presets", "gbypluginname"}, {"Chorus_data", "", true}});
    YXmlNode& files = catalogue.AddPackage(YString("Echo_extra"), YString(), YString());
    // The refused record is owned by this list and is not in model.packages, so it gets no step in
    // the plan; it can show up only among the refusals and in requests.
    model.refusedPackages.push_back({std::make_unique<PackageItem>(&model, &files, nullptr, nullptr, YString("Echo_extra"),
                                                                   YString("/abs"), YString()),
                                     YString("The path leaves the store.")});
    const InstallPlan plan = PlanInstallRequests(model, options, false, false);
    PluginItem& echo = *model.plugins[0];
    PluginItem& delay = *model.plugins[1];
    // Packages that can be installed come first in catalogue order, the refused one last.
    EXPECT_EQ(RequestOf(plan, echo), (std::vector<std::string>{"Echo_data", "Presets", "Echo_extra"}));
    EXPECT_EQ(RequestOf(plan, delay), std::vector<std::string>{"Delay_data"});  // its own package removes it
    // The size is asserted first because the next line reads element 0. That line compares
    // addresses: the plan points at the model's own record, so it may be used only as long as the
    // list keeps that record.
    ASSERT_EQ(plan.refused.size(), 1u);
    EXPECT_EQ(plan.refused[0], model.refusedPackages[0].record.get());
    EXPECT_TRUE(RequestOf(plan, *model.plugins[2]).empty());  // installed and selected: no request

    model.packages[0]->runInstalled = 1;  // left from an earlier run
    model.ApplyInstallPlan(plan);
    // The refused package counts too: Echo_data, Presets and Echo_extra make three.
    EXPECT_EQ(echo.runPackages.size(), 3u);
    EXPECT_EQ(delay.runPackages, std::vector<PackageItem*>{model.packages[1]});
    // Applying a plan clears the result of the earlier run, so an old success cannot count for
    // this one.
    EXPECT_EQ(model.packages[0]->runInstalled, 0);
    EXPECT_EQ(Ascii(model.plannedFailures), "Echo_extra: The path leaves the store.");

    // A plan without refusals knows of no failure.
    model.refusedPackages.clear();
    // A new plan is made here because the first one still points at the refused record that the
    // clear has just destroyed.
    model.ApplyInstallPlan(PlanInstallRequests(model, options, false, false));
    EXPECT_TRUE(model.plannedFailures.IsEmpty());

    // A repair wants every installed package, but not the deselected plug-in's own, which it
    // removes: no other request rests on them.
    const InstallPlan repair = PlanInstallRequests(model, options, true, false);
    // Without repair Chorus had no request at all. Echo_data is missing because it is not
    // installed, and Delay_data because it is being removed.
    EXPECT_EQ(RequestOf(repair, *model.plugins[2]), (std::vector<std::string>{"Presets", "Chorus_data"}));
    EXPECT_EQ(RequestOf(repair, delay), std::vector<std::string>{"Delay_data"});
}

// Carrying a plan out marks what it says: the names replace the package's, a plan that removes a
// package takes back its mark to fetch it.
TEST_F(InstallPlanTest, ThePlanCarriedOutIsWhatTheRecordsShow) {
    Build({{"Echo", true, false}, {"Delay", false, true}}, {{"Echo_data", "", true}, {"Delay_data"}});
    PackageItem& echoData = *model.packages[0];
    // The stale name and the two marks are set by hand before planning, so the checks below can
    // tell replacing from adding.
    echoData.names.Append_String(YString("Stale"));
    echoData.download = echoData.install = 1;
    const InstallPlan plan = PlanInstallRequests(model, options, false, false);
    model.ApplyInstallPlan(plan);
    // Removal has to win over the marks set above; a package must not be left marked for both.
    EXPECT_TRUE(echoData.uninstall && !echoData.download && !echoData.install);
    // One name, not two: "Stale" is gone and Echo, the plug-in being removed, has taken its place.
    ASSERT_EQ(echoData.names.Count(), 1);
    EXPECT_EQ(Ascii(echoData.names[0]), "Echo");
    // A planned install sets both marks on a package that is not there yet: it is fetched, then
    // installed.
    EXPECT_TRUE(model.packages[1]->download && model.packages[1]->install);
    EXPECT_TRUE(model.plugins[0]->uninstall && model.plugins[1]->install);
    EXPECT_NE(Log().find("Install/change, Request uninstall for Echo"), std::string::npos);
}

}  // namespace
