import { describe, expect, it } from 'vitest';
import { gripGeometry, type GripDirection } from './gripGeometry';

const BASE = { width: 412, height: 480, scale: 1.5, x: 1000, y: 600 };

describe('gripGeometry', () => {
  it.each<[string, GripDirection, number, number, { x: number; y: number; width: number; height: number | null }]>([
    ['West +500 stops at the minimum width and moves x by the change in physical pixels', 'West', 500, 0, { x: 1108, y: 600, width: 340, height: null }],
    ['West −40 widens leftwards', 'West', -40, 7, { x: 940, y: 600, width: 452, height: null }],
    ['East leaves the position and sends no height', 'East', 50, 30, { x: 1000, y: 600, width: 462, height: null }],
    ['North −100 grows upwards with the start width', 'North', 9, -100, { x: 1000, y: 450, width: 412, height: 580 }],
    ['South shrinks to the minimum height, position kept', 'South', 0, -500, { x: 1000, y: 600, width: 412, height: 280 }],
    ['SouthEast below both minimums', 'SouthEast', -200, -400, { x: 1000, y: 600, width: 340, height: 280 }],
    ['NorthWest past both minimums: the opposite corner stays', 'NorthWest', 200, 300, { x: 1108, y: 900, width: 340, height: 280 }],
    ['NorthEast: y follows the top edge, x stays', 'NorthEast', 10, 10, { x: 1000, y: 615, width: 422, height: 470 }],
    ['SouthWest fractional movement rounds', 'SouthWest', -0.4, 0.6, { x: 1000, y: 600, width: 412, height: 481 }],
  ])('%s', (_name, direction, dx, dy, expected) => {
    expect(gripGeometry(direction, BASE, dx, dy)).toEqual(expected);
  });
});
