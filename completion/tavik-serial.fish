# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
#
# fish completion for tavik-serial. Every option is a switch and the tool
# takes no other arguments, so each word is completed from the same list:
# the options and the bare word "help". After a help request, the version
# option or "--" nothing more is useful (the tool prints its usage or its
# version, or refuses what follows), so nothing is offered there.

function __tavik_serial_expects_more
    for word in (commandline -opc)[2..-1]
        switch $word
            case --help help -- -V --version
                return 1
        end
    end
    return 0
end

complete -c tavik-serial -f
set -l more '__tavik_serial_expects_more'
complete -c tavik-serial -n $more -s v -l verbose -d 'make output verbose'
complete -c tavik-serial -n $more -s u -l uuid -d 'print system-uuid instead of serial number'
complete -c tavik-serial -n $more -s r -l report -d 'print full report for vendor'
complete -c tavik-serial -n $more -s c -l cpus -d 'print logical CPU count'
complete -c tavik-serial -n $more -s V -l version -d 'print version information, then exit'
complete -c tavik-serial -n $more -l help -d 'display usage information'
complete -c tavik-serial -n $more -a help -d 'display usage information'
