/* The code a running clock never runs goes after all the rest of the program's code: the
   dialogs, the help window and what only the command line's --autostart does. The kernel
   maps a program's pages 64 kB at a time around each page touched; kept apart, the pages of
   this code are never mapped. The other code keeps the order of the link. */
SECTIONS
{
    .text.cold :
    {
        *libpyondialogs.a:*(.text .text.*)
        *libpyonhelp.a:*(.text .text.*)
        *libpyonclock_lib.a:Autostart.cpp.o(.text .text.*)
    }
}
INSERT AFTER .text;
