#!/bin/sh
# Inside a private network namespace (run_in_netns.sh) only: runs the command
# while a capture on loopback counts the datagrams sent to the addresses of a
# simulated crowd (127.1.0.0/16), then prints their count a minute.
pcap=$(mktemp /tmp/crowd.XXXXXX.pcap)
tshark -q -i lo -f "udp and dst net 127.1.0.0/16" -w "$pcap" 2>/dev/null &
capture=$!
sleep 2
"$@"
status=$?
kill "$capture"
wait "$capture"
tshark -r "$pcap" -q -z io,stat,60 2>/dev/null | grep -E '<>|Interval'
rm -f "$pcap"
exit $status
