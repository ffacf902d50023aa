# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
"""Runs a program and reads at most a bounded amount of what it prints."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import os
import select
import subprocess

# The tool's report is about 100 bytes and its longest error report a few
# hundred; a program that prints more than this is not the tool, and what
# it prints must not flood the controller, which holds every host's result.
OUTPUT_LIMIT = 4096


class OutputTooLong(Exception):
    """The program printed more than OUTPUT_LIMIT bytes on one stream."""

    def __init__(self, stream_name):
        super(OutputTooLong, self).__init__(stream_name)
        self.stream_name = stream_name


def read_bounded(process):
    """Reads the process's standard output and error until both end, as
    bytes; kills it once either holds more than OUTPUT_LIMIT bytes."""
    read = {process.stdout.fileno(): bytearray(), process.stderr.fileno(): bytearray()}
    names = {process.stdout.fileno(): 'standard output', process.stderr.fileno(): 'standard error'}
    open_streams = list(read)
    while open_streams:
        ready = select.select(open_streams, [], [])[0]
        for stream in ready:
            chunk = os.read(stream, OUTPUT_LIMIT + 1)
            if not chunk:
                open_streams.remove(stream)
                continue
            read[stream] += chunk
            if len(read[stream]) > OUTPUT_LIMIT:
                raise OutputTooLong(names[stream])
    return bytes(read[process.stdout.fileno()]), bytes(read[process.stderr.fileno()])


def run_bounded(argv):
    """Runs ARGV in the C locale with nothing on standard input; returns its
    status, standard output and standard error (bytes), or raises
    OutputTooLong after killing it, or OSError when it cannot be run."""
    environment = dict(os.environ, LC_ALL='C')
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment, close_fds=True)
    try:
        stdout, stderr = read_bounded(process)
    except OutputTooLong:
        process.kill()
        raise
    finally:
        process.stdout.close()
        process.stderr.close()
        process.wait()
    return process.returncode, stdout, stderr
