#!/usr/bin/env python3
"""Reads an iCalendar file with the icalendar package and prints its events as JSON: what a
calendar program would import, independent of the program that wrote the file."""
import json
import sys

from icalendar import Calendar

with open(sys.argv[1], "rb") as f:
    calendar = Calendar.from_ical(f.read())

out = {
    "version": str(calendar.get("VERSION")),
    "prodid": str(calendar.get("PRODID")),
    "events": [],
}
for event in calendar.walk("VEVENT"):
    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    out["events"].append({
        "uid": str(event.get("UID")),
        "dtstamp": event.decoded("DTSTAMP").isoformat(),
        "start": start.isoformat(),
        "end": end.isoformat(),
        "allDay": type(start).__name__ == "date" and type(end).__name__ == "date",
        "summary": str(event.get("SUMMARY")),
        "description": str(event.get("DESCRIPTION")),
    })
json.dump(out, sys.stdout, ensure_ascii=False)
