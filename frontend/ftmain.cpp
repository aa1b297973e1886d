// The front end's main: globals and streams, the device types and the simulator tables, the
// options "-e", "-o" and "-r", the deck read into the current circuit, and what a later batch
// run collects. Also the start-up paths, temporary names and the seams filled at start-up.
#include "frontend/ftmain.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "events/cmdllitf.h"
#include "events/evtstart.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"
#include "output/ftparse.h"
#include "frontend/ftrun.h"
#include "frontend/ifsim.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"
#include "kernel/devdefs.h"
#include "kernel/simiface.h"
#include "output/deckout.h"
#include "output/cmath.h"
#include "output/graf.h"
#include "output/outhooks.h"
#include "output/outitf.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

// Takes the program from its command line to a deck handed to the input reader. ft_main clears the
// shared globals, sets paths and streams, starts the device tables and the simulator, and fills
// the hook tables before it looks at an option or a deck. It then goes over argv twice: the first
// pass acts on the options and marks their file names, the second counts what is left as decks.
// The deck text is echoed to the output stream, read from the top again by inp_source_deck, and
// followed by the collecting of saves or prints.
SimulatorInterface *ft_sim = nullptr;
int ft_main_entered = 0;
int ft_rawrequested = 0;
std::string ft_output_file;
std::string ft_error_file;
FILE *cp_std_in = nullptr;
FILE *cp_std_out = nullptr;
FILE *cp_std_err = nullptr;
FtCommandSeams ft_cmd_seams = {};

int ft_asciirawfile = 0;

namespace {

constexpr size_t BLOCK = 512;

SimCircuit *current_sim_circuit()
{
    // Null stands for no current circuit; seam_sim_option hands that null on to if_option.
    return ft_curckt ? ft_curckt->ckt : nullptr;
}

int seam_sim_option(const char *name, int type, const void *value)
{
    return if_option(current_sim_circuit(), name, type, value);
}

Variable **seam_circuit_options()
{
    // Gives the address of the list head, not the head itself, so the receiver can also replace
    // the first option. It belongs to the current circuit and should be asked for again once
    // ft_curckt changes.
    return ft_curckt ? &ft_curckt->optionVars : nullptr;
}

void seam_run_line(const char *line)
{
    cp_evloop(line);
}

void usage(const char *name)
{
    StreamPrintf(ErrorStream, "Usage: %s [ - ] [ -r rawfile ] [ file ... ]\n", name);
}

bool open_stream(FILE **stream, const char *name, std::string *kept)
{
    // Mode "w" empties an existing file. On failure neither *stream nor *kept is touched, so
    // ft_main carries on with the stream it had.
    FILE *file = std::fopen(name, "w");
    if (!file) {
        StreamPrintf(ErrorStream, "Unable to open output file %s\n", name);
        return false;
    }
    *stream = file;
    *kept = name;
    return true;
}

// Copies a stream to another in blocks; the output goes through the text channel.
void copy_stream(FILE *from, FILE *to)
{
    // One byte more than a block, so that the terminator still fits after a full read: with n =
    // 512 it lands in buffer[512].
    char buffer[BLOCK + 1];
    size_t n;
    while ((n = std::fread(buffer, 1, BLOCK, from)) > 0) {
        buffer[n] = '\0';
        if (to == OutputStream || to == ErrorStream)
            StreamPrintf(to, "%.*s", static_cast<int>(n), buffer);
        else
            std::fwrite(buffer, 1, n, to);
    }
}

}  // namespace

void ft_install_seams()
{
    // These are plain assignments, so a second call just sets the same routines again. The hooks
    // must be in place before inp_source_deck runs, because reading a deck can reach commands and
    // output through them.
    cp_seams.simOption = seam_sim_option;
    cp_seams.errorText = if_errtext;
    cp_seams.circuitOptions = seam_circuit_options;
    cp_install_csh();
    out_install_seams();
    ft_deckout_hooks.save = com_save;

    inp_front.pushCircuit = ft_pushckt;
    inp_front.addCardKeywords = if_addcardkwords;
    inp_front.runLine = seam_run_line;
    inp_front.pushControl = cp_pushcontrol;
    inp_front.popControl = cp_popcontrol;
    // The slot takes no arguments while com_run expects a word list, so the lambda supplies a null
    // list.
    inp_front.runCircuit = [] { com_run(nullptr); };
    inp_front.collectPrints = ft_collect_prints;

    g_output_hooks.getStat = if_getstat;
    g_output_hooks.tranParams = if_gettranparams;
    g_output_hooks.getSaves = ft_getsaves;
    g_output_hooks.bpCheck = ft_bpcheck;
    g_output_hooks.getRawfile = ft_getrawfile;
    g_output_hooks.versionCheck = ft_rawfile_version;
    g_output_hooks.pushControl = cp_pushcontrol;
    g_output_hooks.popControl = cp_popcontrol;
    gr_install_iplot();
    g_if_devparmvars = if_devparmvars;
    ft_parse_seams.udfSubst = ft_udfsubst;

    // The table ends at the row whose name is null; a row added after that one would not be
    // entered. Each row passes on its four argument classes.
    for (const CommandEntry *row = cp_commands; row->name; row++)
        cp_addcommand(row->name, row->argClasses[0], row->argClasses[1], row->argClasses[2],
                      row->argClasses[3]);
}

int ft_main(int argc, char **argv)
{
    // The reset comes before the check for a second entry, so a repeated call loses the circuit
    // and plot lists as well. That is also why the message below is given a null stream:
    // ErrorStream is already cleared.
    InputStream = OutputStream = ErrorStream = nullptr;
    cp_std_in = cp_std_out = cp_std_err = nullptr;
    ft_circuits = ft_curckt = nullptr;
    ft_debug = {};
    ft_nopage = 0;
    dbs = nullptr;

    if (ft_main_entered) {
        StreamPrintf(nullptr, "main: Internal Error: jump to zero\n");
        cp_exitapp(0);
    }
    ft_main_entered = 1;
    ft_setpaths();

    InputStream = cp_std_in = stdin;
    OutputStream = cp_std_out = stdout;
    ErrorStream = cp_std_err = stderr;
    g_output_hooks.startTicks = TickCount();

    // DEVinit has to run before DEVcount is copied into ft_sim further down. Codes 1 and 2 end the
    // start-up with a message; other values go on.
    switch (DEVinit()) {
    case 1:
        StreamPrintf(ErrorStream, "Too Many SPICE models -- Insufficient space in DEVices[] array\n");
        return 1;
    case 2:
        StreamPrintf(ErrorStream,
                     "Too Many User Defined Nodes -- Insufficient space in g_evt_udn_info[] array\n");
        return 1;
    default:
        break;
    }
    // The entries are matched by position and the casts drop their types, so the compiler can't
    // catch two that are swapped. ft_curckt is passed by address, which lets the receiver see
    // later changes of the current circuit. The last entry answers 1 only while a current circuit
    // exists and is in progress.
    cml_host_services = {(void *)&inp_find_device_type, (void *)&ft_interpolate, (void *)&vec_get,
                         (void *)&ft_parsewords, (void *)&ft_evaluate, (void *)&ft_curckt,
                         (void *)cp_commands, [] { return ft_curckt && ft_curckt->inProgress ? 1 : 0; }};
    // SIMinit sets ft_sim, so the name and numDevices accesses below must stay after it.
    ErrorCode err = SIMinit(&out_callbacks, &ft_sim);
    if (err) {
        ft_simerror(err, "SIMinit");
        return 1;
    }
    const char *simName = ft_sim->name;
    ft_sim->numDevices = DEVcount;
    // A fixed seed makes std::rand repeat the same sequence from run to run.
    std::srand(17);
    ft_install_seams();

    for (int i = 1; i < argc; i++) {
        if (!argv[i] || argv[i][0] != '-')
            continue;
        // Setting bit 0x20 folds capitals to small letters: 'E' is 0x45 and becomes 0x65, 'e'.
        // Only this one letter is looked at, so "-output" acts as "-o".
        char letter = static_cast<char>(argv[i][1] | 0x20);
        if (letter == 'e' || letter == 'o' || letter == 'r') {
            if (i + 1 >= argc || !argv[i + 1]) {
                usage(letter == 'r' ? simName : argv[0]);
                return 1;
            }
            char *name = argv[++i];
            if (letter == 'e') {
                // The standard copy moves along with the stream, so that ending a redirection
                // returns to this file and not to stderr.
                if (open_stream(&ErrorStream, name, &ft_error_file))
                    cp_std_err = ErrorStream;
            } else if (letter == 'o') {
                if (open_stream(&OutputStream, name, &ft_output_file))
                    cp_std_out = OutputStream;
            } else {
                // The earlier name is released first, so with several "-r" options the last one
                // counts.
                vtmem_free(&ft_rawfile);
                ft_rawfile = dup_string(name);
                ft_rawrequested = 1;
            }
            // This must follow the copies made above, since it changes the argument itself. With
            // "-r out.raw a.cir" the name becomes "-ut.raw", and only a.cir is counted as a deck.
            name[0] = '-';  // the deck scan passes over it
        } else {
            StreamPrintf(ErrorStream, "Error: bad option %s\n", argv[i]);
            usage(simName);
            return 1;
        }
    }

    // Second pass: whatever does not begin with '-' is a deck. deckName keeps the first one and is
    // used only when it is the sole deck.
    int decks = 0;
    const char *deckName = nullptr;
    for (int i = 1; i < argc; i++)
        if (argv[i] && argv[i][0] != '-') {
            decks++;
            if (!deckName)
                deckName = argv[i];
        }
    if (decks == 0) {
        StreamPrintf(ErrorStream, "Can't open file for input\n");
        return 1;
    }

    FILE *deck = nullptr;
    char *tempName = nullptr;
    if (decks == 1) {
        deck = std::fopen(deckName, "r");
        if (!deck) {
            StreamPrintf(ErrorStream, "%s: %s\n", deckName, std::strerror(errno));
            StreamPrintf(ErrorStream, "Can't open file for input\n");
            return 1;
        }
    } else {
        // the joined deck goes to a file the system names, never one of the user's
        deck = std::tmpfile();
        if (!deck) {
            // Without a system temporary file, a named one is made. tempName stays null otherwise,
            // and so tells the end of the function whether there is a file to remove.
            tempName = ft_tempname("sp");
            deck = std::fopen(tempName, "w+");
            if (!deck) {
                StreamPrintf(ErrorStream, "%s: %s\n", tempName, std::strerror(errno));
                vtmem_free(&tempName);
                return 1;
            }
        }
        for (int i = 1; i < argc; i++) {
            if (!argv[i] || argv[i][0] == '-')
                continue;
            FILE *part = std::fopen(argv[i], "r");
            if (!part) {
                StreamPrintf(ErrorStream, "%s: %s\n", argv[i], std::strerror(errno));
                // A deck that can't be opened is reported and left out; the others are still
                // joined in argument order.
                continue;
            }
            copy_stream(part, deck);
            std::fclose(part);
        }
        // The stream was just written, and C requires a repositioning before it may be read.
        std::rewind(deck);
    }
    copy_stream(deck, OutputStream);
    // This line goes to the echo only; the deck that is read does not receive it.
    StreamPrintf(OutputStream, "\n.END \n");
    // The echo left the deck at its end, so the reader would find nothing without this.
    std::rewind(deck);
    inp_source_deck(deck, 0, decks == 1 ? deckName : nullptr);
    if (tempName) {
        std::remove(tempName);
        vtmem_free(&tempName);
    }

    if (ft_rawrequested)
        ft_collect_saves();
    else
        ft_collect_prints();
    return 0;
}

void ft_pushckt(LoadedCircuit *circuit)
{
    if (!circuit)
        return;
    // New circuits go to the front, so ft_circuits runs from newest to oldest. The circuit is
    // linked in, not copied, and must outlive its place in the list. ft_curckt is not changed
    // here.
    circuit->next = ft_circuits;
    ft_circuits = circuit;
}

void ft_mkpath(char **place, const char *directory, const char *name, const char *)
{
    // A path that is already set wins, so a caller can choose its own before ft_setpaths runs. The
    // result is a fresh copy held by *place.
    if (*place)
        return;
    std::string text = std::string(directory ? directory : "") + ":" + (name ? name : "");
    *place = dup_string(text.c_str());
}

void ft_envlookup(char **, const char *) {}

void ft_setpaths()
{
    // The two folders come first because the paths below are built from them. Values already set
    // are kept, so a second call changes only ft_asciirawfile, which goes back to 1.
    if (!ft_exec_dir)
        ft_exec_dir = dup_string("D:raved3\\bin");
    if (!ft_lib_dir)
        ft_lib_dir = dup_string("D:raved3\\lib");
    ft_mkpath(&ft_news_file, ft_lib_dir, "news", nullptr);
    ft_mkpath(&ft_mfbcap_file, ft_lib_dir, "mfbcap", nullptr);
    ft_mkpath(&ft_help_dir, ft_lib_dir, "helpdir", nullptr);
    ft_mkpath(&ft_script_dir, ft_lib_dir, "scripts", nullptr);
    ft_mkpath(&ft_program_path, ft_exec_dir, "raved3", nullptr);
    if (!ft_editor)
        ft_editor = dup_string("vi");
    ft_asciirawfile = 1;
}

int ft_inputhook(int, void *)
{
    return 0;
}
