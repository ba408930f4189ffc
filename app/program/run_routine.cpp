// AppModule::Run: the body of the program.
#include "app/catalogue/manager_model.h"
#include "app/catalogue/path_variables.h"
#include "app/download/self_update.h"
#include "app/download/worker.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "app/program/command_line.h"
#include "app/download/self_update_launch.h"
#include "app/program/single_instance.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "gui/control/gui_context.h"
#include "gui/control/windows.h"
#include "gui/dialogs/message_box.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/text/variant.h"
#include "platform/module_services.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

const char* const kNoDisplay = "No display is available. Run with /silent, or start the program on a desktop.";

// "GPUEnabled" of SettingsPackage.xml; 1 when the file, the attribute or its reading fails. The
// document read is kept in the run state for the window, which would read the file again.
int32_t ReadGpuEnabled(RunState& state) {
    try {
        auto read = std::make_shared<ReadSettingsFile>();
        read->path = JoinPath(state.DataFolder, YString("SettingsPackage.xml"));
        if (!YFile::Exists(read->path)) return 1;
        LoadXmlFile(read->document, read->path, read->record);
        state.packageSettingsRead = read;
        const YHashedName key = YHashedName::FromLiteral("GPUEnabled");
        if (!read->document.HasAttribute(key)) return 1;
        return read->document.GetAttribute().ToInt();
    } catch (const YException&) {
        return 1;
    }
}

YString Numbered(const char* text, int64_t number) {
    YString line(text);
    line.Append(YString::FromInt(number));
    return line;
}

// Boxes nobody can see (a silent or headless run) are answered at once by the modal-run hook;
// what they said goes to the log and to standard error.
void ReportUnseenBoxes() {
    if (!YWindowsModule::SilentRun() && !YWindowsModule::Headless()) return;
    if (YWindows* gui = Gui()) {
        gui->SetSilentLogSink([](const YString& line) {
            WriteToLog(line);
            veltrane::platform::ShowWarningBox(ToNative(line));
        });
    }
}

// The usage also goes to standard output, one line per paragraph.
void PrintUsage(YModule& module) {
    YString text(kUsageText);
    YArray<YString> paragraphs;
    text.SplitText(YString("<p>"), paragraphs);
    for (const YString& paragraph : paragraphs) module.Console().WriteLine(paragraph, true);
}

// The end of a silent run, from the window's state.
int32_t SilentResult(ManagerWindow& window) {
    SilentRunState state;
    state.workerStarted = window.worker != nullptr;
    state.exitCode = [&window] { return window.model.exitCode; };
    state.databaseLoaded = window.model.database.ChildCount() > 0 || !window.model.database.Value().ToString().IsEmpty();
    state.definitionLoaded = window.model.definitionRead;
    state.uninstall = window.model.options.UninstallMode;
    state.workerRunning = [&window] { return window.WorkerRunning(); };
    state.workerEnd = [&window] { return window.worker != nullptr ? window.worker->State() : 0; };
    // Each step of the wait ends as soon as the worker does, instead of sleeping it out.
    state.sleep = [&window](int32_t milliseconds) {
        if (window.worker != nullptr) window.worker->WaitForEnd(static_cast<uint32_t>(milliseconds));
    };
    return SilentRunResult(state);
}

}  // namespace

int32_t AppModule::Run() {
    RunState state;
    state.DataFolder = GetDataPath_User(YString("Downloader"), false);
    const int32_t gpuEnabled = ReadGpuEnabled(state);
    GPUEnabled().store(gpuEnabled);
    SetModuleName(YString("YVeltrane"));
    // The GUI started with the module.

    const YArray<YString>& arguments = Arguments();
    // Silent from the start: the refusal of a second instance goes to the log when any argument
    // asks for a silent run, wherever it stands (also after a help option).
    const bool silent = AnySilentOption(arguments);
    YControl* root = GuiContext().rootContainer;
    // The lock is taken before the log is opened anew: a second instance must not empty the log
    // of the one that runs. It adds its line to that log instead.
    // Both instances append: each line goes to the end of the file as it stands, so the running
    // instance never writes over the line the refused one added.
    SingleInstanceLock& instance = SingleInstanceMutex();
    if (!instance.Acquire()) {
        try {
            OpenLog(JoinPath(state.DataFolder, YString("log.txt")), YFileStream::kWrite | YFileStream::kAppend);
        } catch (const YException& e) {
            ReportSwallowed("Open log of the running instance", e);
        }
        ReportUnseenBoxes();
        const YString refusal = instance.Refusal();
        if (silent) WriteToLog(refusal);
        else if (refusal == YString(kAnotherInstanceText)) ShowInformation(root, refusal);
        else ShowErrorMessage(root, refusal);
        return 1;
    }

    OpenLog(JoinPath(state.DataFolder, YString("log.txt")),
            YFileStream::kWrite | YFileStream::kCreate | YFileStream::kAppend);
    {
        YString line = Numbered("Log start, GPU enabled: ", gpuEnabled);
        line.Append(YString("\n"));
        WriteToLog(line);
    }
    WriteToLog(Numbered("Argument count ", arguments.Count()));
    for (int32_t i = 0; i < arguments.Count(); ++i) {
        YString line = Numbered("Argument ", i);
        line.Append(YString(": "));
        line.Append(LogEscaped(arguments[i]));
        line.Append(YString("\n"));
        WriteToLog(line);
    }
    // What was refused before the log existed (settings read at the start).
    WriteKeptLogLines();
    ReportUnseenBoxes();
    // Why a window draws in software after all goes to the log too.
    if (YWindowSystem* system = GuiContext().windowSystem) system->SetOpenGLFailureLog(&WriteToLog);

    int32_t result = 0;
    try {
        RunOptions options = ReadCommandLine(arguments);
        options.SilentMode = options.SilentMode || silent;
        if (options.helpExitCode >= 0) {
            PrintUsage(*this);
            ShowInformation(root, YString(kUsageText));
            instance.Release();
            return options.helpExitCode;
        }
        if (!silent && YWindowsModule::Headless() && !veltrane::platform::HeadlessRunRequested())
            throw YException(YString(), YString(kNoDisplay), YException::kGeneral);
        // A stored text keeps U+0001 for bytes an older save lost (FolderSet::PlainForm): a
        // folder really named with it could never be told from such a one.
        for (const YString& folder : {GetSystemFolder(kSystemFolderHome), state.DataFolder}) {
            if (HoldsLostBytes(folder))
                throw YException(YString(),
                                 YFormat("The folder {0} holds the control character U+0001, which the manager "
                                         "takes for bytes a stored setting lost: it installs nothing below it. "
                                         "Please run the program with folders whose names hold no control "
                                         "character.")
                                     .AddText(LogEscaped(folder))
                                     .text,
                                 YException::kGeneral);
        }

        if (driver_.beforeWindow) driver_.beforeWindow(state);
        WriteToLog(YString("\nCreating the Veltrane window ..."));
        ManagerWindow window(root, options, state);
        if (silent) {
            result = SilentResult(window);
        } else if (!window.UpToDate()) {
            LaunchSelfUpdate(window.selfUpdate);
        } else if (!window.exitAtStart) {
            if (driver_.run) driver_.run(window);
            else window.RunModal();
        }
    } catch (const YException& error) {
        if (silent) WriteToLog(error.Message());
        else ShowErrorMessage(root, error.Message());
        WriteToLog(YString("\nClosing the Veltrane, error code: 5"));
        result = 5;
    }
    instance.Release();
    return result;
}

}  // namespace veltrane::inline app
