#!/usr/bin/env python3
"""Writes weekend.zip beside this script: a pocket query as it arrives
by mail, the caches in 1234567.gpx and their waypoints in 1234567-wpts.gpx,
both deflated. Three caches (one of a type none of the six boxes names) and
two waypoints: five cache list lines. The real-input suite (tests/x11) reads
it through Read's dialog."""
import os
import zipfile

HEAD = ('<?xml version="1.0" encoding="utf-8"?>\r\n'
        '<gpx xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0" '
        'creator="Groundspeak Pocket Query" xmlns="http://www.topografix.com/GPX/1/0">\r\n'
        '  <name>{name}</name>\r\n')
TAIL = '</gpx>\r\n'


def cache(code, lat, lon, name, owner, kind, container):
    return (f'  <wpt lat="{lat}" lon="{lon}">\r\n'
            f'    <time>2004-05-06T07:00:00Z</time>\r\n'
            f'    <name>{code}</name>\r\n'
            f'    <desc>{name} by {owner}, {kind} (2/1.5)</desc>\r\n'
            f'    <sym>Geocache</sym>\r\n'
            f'    <type>Geocache|{kind}</type>\r\n'
            f'    <groundspeak:cache id="{code[2:]}" available="True" archived="False" '
            f'xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">\r\n'
            f'      <groundspeak:name>{name}</groundspeak:name>\r\n'
            f'      <groundspeak:placed_by>{owner}</groundspeak:placed_by>\r\n'
            f'      <groundspeak:owner id="50">{owner}</groundspeak:owner>\r\n'
            f'      <groundspeak:type>{kind}</groundspeak:type>\r\n'
            f'      <groundspeak:container>{container}</groundspeak:container>\r\n'
            f'      <groundspeak:difficulty>2</groundspeak:difficulty>\r\n'
            f'      <groundspeak:terrain>1.5</groundspeak:terrain>\r\n'
            f'    </groundspeak:cache>\r\n'
            f'  </wpt>\r\n')


def waypoint(code, lat, lon, desc, kind):
    return (f'  <wpt lat="{lat}" lon="{lon}">\r\n'
            f'    <time>2004-05-06T07:00:00Z</time>\r\n'
            f'    <name>{code}</name>\r\n'
            f'    <cmt />\r\n'
            f'    <desc>{desc}</desc>\r\n'
            f'    <sym>{kind}</sym>\r\n'
            f'    <type>Waypoint|{kind}</type>\r\n'
            f'  </wpt>\r\n')


CACHES = (HEAD.format(name='Weekend caches')
          + cache('GC1A2B3', '47.51234', '8.25678', 'Old Mill', 'fox_hunter', 'Traditional Cache', 'Small')
          + cache('GC2XYZ9', '47.60001', '8.9', 'Am Weiher', 'Waldgeist', 'Multi-cache', 'Regular')
          + cache('GC8EQ99', '47.4', '8.5', 'Layers of rock', 'geo-pirat', 'Earthcache', 'Other')
          + TAIL)
WAYPOINTS = (HEAD.format(name='Weekend caches waypoints')
             + waypoint('PK1A2B3', '47.51', '8.256', 'Parking at the mill', 'Parking Area')
             + waypoint('S12XYZ9', '47.601', '8.901', 'Stage 1', 'Stages of a Multicache')
             + TAIL)

with zipfile.ZipFile(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'weekend.zip'), 'w',
                     compression=zipfile.ZIP_DEFLATED) as z:
    # A fixed time keeps the bytes the same on every run.
    for name, text in (('1234567.gpx', CACHES), ('1234567-wpts.gpx', WAYPOINTS)):
        info = zipfile.ZipInfo(name, date_time=(2024, 3, 1, 10, 11, 12))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, text.encode('utf-8'))
