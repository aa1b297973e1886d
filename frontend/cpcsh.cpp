// Connects the shell layer to the reader, the dispatcher, the variables, the expression parser
// and the vector lookups through their seams.
#include "frontend/cpcsh.h"

#include "base/cpseams.h"
#include "frontend/ftmain.h"
#include "output/ftparse.h"
#include "input/inpfront.h"
#include "output/outhooks.h"

namespace {

Variable *list_readonly()
{
    return cp_listreadonly(nullptr);
}

}  // namespace

void cp_install_csh()
{
    cp_seams.historyExpand = cp_historyexpand;
    cp_seams.historyChanged = cp_histchanged;
    cp_seams.historyAppend = cp_histappend;
    cp_seams.historyLength = cp_histlength;
    cp_seams.historyDropLast = cp_histdroplast;
    cp_seams.aliasExpand = cp_aliasexpand;
    cp_seams.outInit = cp_outinit;
    cp_seams.outText = cp_outtext;
    cp_seams.readonlyVar = cp_readonlyvar;
    cp_seams.listReadonly = list_readonly;

    ft_parse_seams.valiasSubst = ft_valiassubst;
    g_output_hooks.valiasValue = ft_valiasvalue;
    inp_front.tildeExpand = cp_tildexpand;
}
