// The program's folders and files, the editor's name, and temporary file names.
#pragma once

extern char *ft_exec_dir;
extern char *ft_lib_dir;
extern char *ft_news_file;
extern char *ft_mfbcap_file;
extern char *ft_help_dir;
extern char *ft_script_dir;
extern char *ft_program_path;
extern char *ft_editor;

// A new name for a temporary file that does not exist yet; the caller frees it.
char *ft_tempname(const char *prefix);
