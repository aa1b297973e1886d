// The deck's batch run and the closing of the program streams' files.
#include "shell/batchrun.h"

#include "frontend/cpvariable.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "shell/shellsvc.h"

void FlushProgramStreams()
{
    if (OutputStream)
        std::fflush(OutputStream);
    if (ErrorStream)
        std::fflush(ErrorStream);
}

void BatchRunAnalyses()
{
    const bool raw = ft_rawrequested && ft_rawfile;
    ft_runraw(raw ? ft_rawfile : nullptr);
    // a run that went to a rawfile made no plots for the .print cards to list
    if (ft_cmd_seams.cktcoms)
        ft_cmd_seams.cktcoms(raw ? 1 : 0);
    FlushProgramStreams();
}

static void close_program_stream(FILE **stream, FILE *standard)
{
    if (*stream && *stream != stdout && *stream != stderr)
        std::fclose(*stream);
    *stream = standard;
}

void CloseProgramStreams()
{
    close_program_stream(&OutputStream, stdout);
    close_program_stream(&ErrorStream, stderr);
    cp_std_out = OutputStream;
    cp_std_err = ErrorStream;
}
