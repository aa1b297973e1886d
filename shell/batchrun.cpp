// The deck's batch run and the closing of the program streams' files.
#include "shell/batchrun.h"

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "kernel/fileclose.h"
#include "output/deckout.h"

void FlushProgramStreams()
{
    if (OutputStream)
        std::fflush(OutputStream);
    if (ErrorStream)
        std::fflush(ErrorStream);
}

void BatchRunAnalyses(bool resumable)
{
    const bool raw = ft_rawrequested && ft_rawfile;
    ft_runraw(raw ? ft_rawfile : nullptr);
    if (!resumable && ft_curckt && ft_curckt->inProgress) {
        StreamPrintf(ErrorStream, "run simulation aborted: a batch run cannot be resumed\n");
        ft_curckt->inProgress = 0;
        ft_runfailed = 1;
    }
    // a run that went to a rawfile made no plots for the .print cards to list
    ft_cktcoms(raw ? 1 : 0);
    FlushProgramStreams();
}

// The stream goes back to its standard one before its file is closed, so that the error of a
// listing that was not written is reported on a stream that is still open.
static void close_program_stream(FILE **stream, FILE *standard, const std::string &name)
{
    FILE *file = *stream;
    *stream = standard;
    if (file && file != stdout && file != stderr && close_written_file(file, name.c_str()))
        ft_runfailed = 1;
}

void CloseProgramStreams()
{
    close_program_stream(&OutputStream, stdout, ft_output_file);
    close_program_stream(&ErrorStream, stderr, ft_error_file);
    cp_std_out = OutputStream;
    cp_std_err = ErrorStream;
}
